// The background copy: inside the mask, the scene drawn so far moved by "offset" (picture
// widths and heights; positive moves right and down). The scene code adds 1 to an axis of
// "offset" when that axis wraps: an offset of 1 or more moves the copy round the picture's
// edges, a smaller one moves it off them, leaving the scene as it is where no copy lands.
// (A wrapped negative shift reads as the positive shift that wraps to the same place, without
// the wrap: the flag cannot be told from the offset there.) "Scale" is the picture's aspect
// and the brush size: 1 / Scale is a distance of as many pixels across as down, growing with
// the size, and past 1 it softens the copy's edge. The scene code also sets "Mask" and
// "Background". Only "MainFX" has the scene to copy; "Main" leaves the frame as it is.
float2 offset;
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

    // Where the copy comes from, per axis: wrapped round the picture, or straight and maybe
    // outside it. `inside` is 0 where a straight copy has nothing to show.
    vec2 copy_source(vec2 uv, out float inside)
    {
        bvec2 wraps = greaterThanEqual(offset, vec2(1.0));
        vec2 from = uv - offset;
        vec2 wrapped = fract(from);
        vec2 outside = step(vec2(1.0), from) + step(from, vec2(0.0));
        inside = (wraps.x || outside.x == 0.0) && (wraps.y || outside.y == 0.0) ? 1.0 : 0.0;
        return mix(from, wrapped, vec2(wraps));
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
    pass Copy {
        AlphaBlendEnable = false;
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vec3 scene = texture(Background, uv).rgb;
                float inside;
                vec3 copy = texture(Background, copy_source(uv, inside)).rgb;
                vl_frag_color = vec4(mix(scene, copy, soft_mask(uv) * inside), 1.0);
            }
        }
    }
}
