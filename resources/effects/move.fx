// The motion brush: inside the mask the scene drawn so far is shown moved by "Direction"
// (picture widths and heights), shaking or drifting as the scene code changes it each frame.
// The scene code sets "Direction", "Scale" (the picture's aspect and the brush size: 1 / Scale
// is a distance of as many pixels across as down, growing with the size; past 1 it softens
// the brush's edge), "Mask" and "Background". Only "MainFX" has the scene to move; "Main"
// leaves the frame as it is.
float2 Direction;
float2 Scale;
texture Mask;
texture Background;

glsl {
    // A brush bigger than 1 softens the mask's edge: the mask here and at four points around,
    // a hundredth of the picture's height away for every unit of size past 1.
    float soft_mask(vec2 uv)
    {
        const float kSoftEdge = 0.01;
        float size = 1.0 / Scale.y;
        vec2 d = kSoftEdge * max(size - 1.0, 0.0) / (Scale * size);  // Scale * size: (width / height, 1)
        float around = texture(Mask, uv + d).a + texture(Mask, uv - d).a + texture(Mask, uv + vec2(d.x, -d.y)).a +
                       texture(Mask, uv - vec2(d.x, -d.y)).a;
        return 0.5 * texture(Mask, uv).a + 0.125 * around;
    }
}

technique Main {
    pass Nothing {
        AlphaBlendEnable = true;
        SrcBlend = Zero;
        DestBlend = One;
        fragment {
            void main() { vl_frag_color = vec4(0.0); }
        }
    }
}

technique MainFX {
    pass Move {
        AlphaBlendEnable = false;
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vec3 scene = texture(Background, uv).rgb;
                vec3 moved = texture(Background, uv - Direction).rgb;
                vl_frag_color = vec4(mix(scene, moved, soft_mask(uv)), 1.0);
            }
        }
    }
}
