// The blinking light brush: a warm light that swells inside its mask.
// The scene code sets "multiplier" (0 .. intensity, the blink), "Scale", "Mask" and
// "Background"; "Main" adds light over what is drawn, "MainFX" brightens the scene below.
float multiplier;
float2 Scale;
texture Mask;        // the painted mask: its alpha says where the light is
texture Background;  // the scene drawn so far ("MainFX")

glsl {
    const vec3 kLight = vec3(1.0, 0.91, 0.74);  // warm white

    float light_amount(vec2 uv)
    {
        // Squaring the mask gives the light a soft core and a gentle falloff at its edge.
        float m = texture(Mask, uv).a;
        return m * m * multiplier;
    }
}

technique Main {
    pass Glow {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main() { vl_frag_color = vec4(kLight, clamp(light_amount(vl_tex[0].xy) * 2.0, 0.0, 1.0)); }
        }
    }
}

technique MainFX {
    pass Light {
        AlphaBlendEnable = false;
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vec3 scene = texture(Background, uv).rgb;
                float k = light_amount(uv);
                // Lit surfaces take the light's colour; a little of it glows on its own.
                vl_frag_color = vec4(scene * (1.0 + 2.0 * k * kLight) + 0.35 * k * kLight, 1.0);
            }
        }
    }
}
