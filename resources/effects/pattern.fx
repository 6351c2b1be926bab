// The pattern brush: a tiled, turned picture painted into the mask.
// The scene code sets "Pattern" (the tile; its current frame), "coord_transf" (row-vector
// 2 x 2: picture coordinates 0..1 to tile coordinates, repeats and turn), "offset" (tiles),
// "scale" (the tile's width / height), "Scale" (the picture's aspect and the brush size:
// 1 / Scale is a distance of as many pixels across as down, growing with the size; past 1 it
// softens the brush's edge), "Mask" and "Background". "Main" lays the pattern over what is
// drawn; "MainFX" mixes it into the scene.
texture Pattern;
float4 coord_transf;
float2 offset;
float2 scale;
float2 Scale;
texture Mask;
texture Background;

glsl {
    // The tile colour at picture coordinate uv; the sampler repeats the tile.
    vec4 pattern_at(vec2 uv)
    {
        vec2 t = vec2(uv.x * coord_transf.x + uv.y * coord_transf.z, uv.x * coord_transf.y + uv.y * coord_transf.w);
        return texture(Pattern, t + offset);
    }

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
    pass Paint {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        sampler Pattern { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vec4 p = pattern_at(uv);
                vl_frag_color = vec4(p.rgb, p.a * soft_mask(uv));
            }
        }
    }
}

technique MainFX {
    pass Mix {
        AlphaBlendEnable = false;
        sampler Pattern { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Clamp; AddressV = Clamp; MinFilter = Point; MagFilter = Point; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vec4 p = pattern_at(uv);
                vec3 scene = texture(Background, uv).rgb;
                vl_frag_color = vec4(mix(scene, p.rgb, p.a * soft_mask(uv)), 1.0);
            }
        }
    }
}
