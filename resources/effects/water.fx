// The water brush: two layers of ripples (one drifting with the flow, one circling) bend the
// scene inside the mask, catch highlights and tint it.
// The scene code sets "BumpMap" (a tiling normal map), "BampTrans" (the circling layer's
// turn: r cos, -r sin, r sin, r cos), "P1" (refraction - 1, -1, refraction - 1), "P2" (1, q, 1:
// q grows from 1 as the refraction grows, and steepens the ripples the light glints on), "Time",
// "Direction1" and "Direction2" (the layers' drift per unit of time), "Shadows", "Vhalf" (the
// highlight direction), "Color" (tint), "Scale", "Mask" and "Background".
texture BumpMap;
float4 BampTrans;
float3 P1;
float3 P2;
float Time;
float2 Direction1;
float2 Direction2;
float Shadows;
float3 Vhalf;
float3 Color;
float2 Scale;
texture Mask;
texture Background;

glsl {
    // Water seen at a low angle: ripples are stretched across the view, so the bump map is
    // sampled three times finer vertically than horizontally.
    const vec2 kStretch = vec2(1.0, 3.0);

    vec3 water_normal(vec2 uv)
    {
        vec2 p = uv * Scale * kStretch;
        vec2 drifting = p + Direction1 * Time;
        vec2 circling = p * 0.73 + vec2(BampTrans.x, BampTrans.z) + Direction2 * Time;
        vec3 n = texture(BumpMap, drifting).xyz * 2.0 - 1.0;
        n += texture(BumpMap, circling).xyz * 2.0 - 1.0;
        return normalize(vec3(n.xy * 1.5, n.z));
    }

    // How much of the light the ripple at `n` sends to the eye: "Vhalf" points at the light,
    // the eye looks straight down, and the half-way vector gives the highlight. Denser water
    // (a larger q) bends the light more at each ripple's slope.
    float glint(vec3 n)
    {
        vec3 slope = normalize(vec3(n.xy * P2.y, n.z));
        vec3 halfway = normalize(normalize(Vhalf) + vec3(0.0, 0.0, 1.0));
        return pow(max(dot(slope, halfway), 0.0), 48.0);
    }

    // The water's colour: the scene bent by the ripples, tinted, shaded and lit.
    vec3 water(vec2 uv, vec3 n)
    {
        float refraction = P1.x + 1.0;
        vec3 scene = texture(Background, uv + n.xy * refraction * vec2(1.0, 2.5)).rgb;
        float shade = 1.0 - Shadows * clamp(-dot(n.xy, normalize(Vhalf.xy + vec2(1e-4))), 0.0, 1.0);
        return scene * Color * shade + vec3(0.92, 0.96, 1.0) * glint(n) * 0.6;
    }
}

technique Main {
    // Without the scene to bend: highlights and a faint cool sheen over what is drawn.
    pass Shimmer {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        sampler BumpMap { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                float light = glint(water_normal(uv));
                vl_frag_color = vec4(Color * 0.9, texture(Mask, uv).a * clamp(light * 0.9 + 0.04, 0.0, 1.0));
            }
        }
    }
}

technique MainFX {
    pass Refract {
        AlphaBlendEnable = false;
        sampler BumpMap { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vec3 scene = texture(Background, uv).rgb;
                vl_frag_color = vec4(mix(scene, water(uv, water_normal(uv)), texture(Mask, uv).a), 1.0);
            }
        }
    }
}
