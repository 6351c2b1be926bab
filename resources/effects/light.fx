// The blinking light brush: a warm light that swells inside its mask and glows a little past
// its edge. The scene code sets "multiplier" (0 .. intensity, the blink), "Scale" (the
// picture's aspect and the brush size: 1 / Scale is a distance of as many pixels across as
// down, growing with the size; the halo reaches that far), "Mask" and "Background"; "Main"
// adds light over what is drawn, "MainFX" brightens the scene below.
float multiplier;
float2 Scale;
texture Mask;        // the painted mask: its alpha says where the light is
texture Background;  // the scene drawn so far ("MainFX")

glsl {
    const vec3 kLight = vec3(1.0, 0.91, 0.74);  // warm white
    const float kHaloReach = 0.03;              // of the picture's height at brush size 1

    float light_amount(vec2 uv)
    {
        // Squaring the mask gives the light a soft core and a gentle falloff at its edge.
        float m = texture(Mask, uv).a;
        // The halo: the mask seen from four points around, as far away as the brush is big.
        vec2 d = kHaloReach / Scale;
        float near = texture(Mask, uv + d).a + texture(Mask, uv - d).a + texture(Mask, uv + vec2(d.x, -d.y)).a +
                     texture(Mask, uv - vec2(d.x, -d.y)).a;
        return (m * m + 0.1 * near * (1.0 - m)) * multiplier;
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
