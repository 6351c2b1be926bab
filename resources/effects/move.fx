// The motion brush: inside the mask the scene drawn so far is shown moved by "Direction"
// (picture widths and heights), shaking or drifting as the scene code changes it each frame.
// The scene code sets "Direction", "Scale", "Mask" and "Background". Only "MainFX" has the
// scene to move; "Main" leaves the frame as it is.
float2 Direction;
float2 Scale;
texture Mask;
texture Background;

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
                vl_frag_color = vec4(mix(scene, moved, texture(Mask, uv).a), 1.0);
            }
        }
    }
}
