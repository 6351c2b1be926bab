// Flames: a flame pattern bent by three layers of noise that rise at different speeds.
// The scene code sets "WorldViewProj" (the grid from picture pixels to clip space), "ViewProj"
// (the same without the grid's frame and the camera), "Noise", "Pattern", "c11", "c12" and "c13"
// (the layers' scroll); for a brush ("Main") also "bg_scale_factor" (target per fitted picture),
// "ColorK1" (the base colour), "ColorK2" (tips minus base), "Mask", "Background", "Brightness"
// and "Density". The flame layer's band ("AsEffect") sets only the first group and burns in the
// colours below.
float4x4 WorldViewProj;
float4x4 ViewProj;
texture Noise;
texture Pattern;
texture Mask;
texture Background;
float2 c11;
float2 c12;
float2 c13;
float2 bg_scale_factor = 1, 1;
float3 ColorK1 = 0.95, 0.22, 0.03;
float3 ColorK2 = 0.05, 0.68, 0.32;
float Brightness = 0.3;
float Density = 0;

glsl {
    // How hot the flame is at grid coordinates `uv` (u across, v from 0 at the tips' end to 1
    // at the base): the pattern, bent sideways and upward by the rising noise, more so towards
    // the tips, where real flames flicker most.
    float flame_heat(vec2 uv)
    {
        float n = texture(Noise, uv * vec2(1.0, 0.6) + c11).r * 0.5
                + texture(Noise, uv * vec2(2.0, 1.3) + c12).r * 0.3
                + texture(Noise, uv * vec2(4.0, 2.5) + c13).r * 0.2;
        float turbulence = n - 0.5;
        float tip = 1.0 - clamp(uv.y, 0.0, 1.0);
        vec2 bent = uv + vec2(turbulence * 0.22, turbulence * 0.45) * (0.25 + tip);
        float heat = texture(Pattern, bent).r;
        // The noise also eats holes into the flames from above, so tongues break off and rise.
        heat *= smoothstep(0.0, 0.35, heat + turbulence * 0.6 - tip * 0.15);
        return clamp(heat, 0.0, 1.0);
    }

    // Dark red at the cool edges, the base colour, the tip colour where it is hotter, and a
    // small white core only where it is hottest.
    vec3 flame_colour(float heat)
    {
        vec3 colour = ColorK1 * smoothstep(0.02, 0.45, heat) + ColorK2 * smoothstep(0.35, 0.95, heat);
        colour += vec3(1.0, 0.9, 0.7) * smoothstep(0.85, 1.0, heat) * 0.35;
        return colour * (0.75 + Brightness);
    }

    // Cool flame edges are thin and see-through; only the hot core covers what is behind.
    float flame_cover(float heat, float density)
    {
        return clamp(pow(heat, 1.2) * (1.4 + density), 0.0, 1.0);
    }
}

technique Main {
    pass Burn {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        CullMode = None;
        sampler Noise { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        sampler Pattern { AddressU = Wrap; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        vertex {
            out vec2 uv;
            out vec2 picture_uv;
            void main()
            {
                gl_Position = WorldViewProj * vl_position;
                uv = vl_texcoord0.xy;
                // Where the vertex lies on the picture: its place on the target without the
                // camera, widened by how much larger the target is than the fitted picture.
                vec4 placed = ViewProj * vl_position;
                vec2 target = placed.xy / placed.w * vec2(0.5, -0.5) + 0.5;
                picture_uv = (target - 0.5) * bg_scale_factor + 0.5;
            }
        }
        fragment {
            in vec2 uv;
            in vec2 picture_uv;
            void main()
            {
                float heat = flame_heat(uv);
                float alpha = flame_cover(heat, Density) * texture(Mask, picture_uv).a;
                vl_frag_color = vec4(flame_colour(heat), alpha);
            }
        }
    }
}

technique AsEffect {
    pass Burn {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        CullMode = None;
        sampler Noise { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        sampler Pattern { AddressU = Wrap; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        vertex {
            out vec2 uv;
            void main()
            {
                gl_Position = WorldViewProj * vl_position;
                uv = vl_texcoord0.xy;
            }
        }
        fragment {
            in vec2 uv;
            void main()
            {
                float heat = flame_heat(uv);
                vl_frag_color = vec4(flame_colour(heat), flame_cover(heat, 0.0));
            }
        }
    }
}
