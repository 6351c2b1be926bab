// The underwater look: the whole scene wobbles as if seen through moving water.
// The scene code sets "frequency" (waves across the picture's width and height), "amplitude"
// (the shift, in picture sizes), "time" (the waves' phase, radians), "Scale", "Mask" (none:
// the whole frame is under water) and "Background" (the scene drawn so far).
float2 frequency;
float amplitude;
float time;
float2 Scale;
texture Mask;
texture Background;

glsl {
    // Two crossing waves, each pushing across its own direction, slightly out of step so the
    // wobble never repeats the same shape twice in a row. Amplitude 0 reads the scene as it is.
    vec4 under_water(vec2 uv)
    {
        const float tau = 6.2831853;
        vec2 shift = vec2(sin(uv.y * frequency.y * tau + time), cos(uv.x * frequency.x * tau + 0.83 * time)) * amplitude;
        return vec4(texture(Background, uv + shift).rgb, 1.0);
    }
}

technique Main {
    pass Wobble {
        AlphaBlendEnable = false;
        sampler Background { AddressU = Mirror; AddressV = Mirror; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main() { vl_frag_color = under_water(vl_tex[0].xy); }
        }
    }
}

technique MainFX {
    pass Wobble {
        AlphaBlendEnable = false;
        sampler Background { AddressU = Mirror; AddressV = Mirror; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main() { vl_frag_color = under_water(vl_tex[0].xy); }
        }
    }
}
