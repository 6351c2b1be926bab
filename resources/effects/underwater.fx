// The underwater look: the whole scene wobbles as if seen through moving water.
// The scene code sets "frequency" (waves across the picture's width and height), "amplitude"
// (the shift, in picture sizes), "time" (the waves' phase, radians), "Scale" (the picture's
// aspect and the brush size: coordinates times Scale are as many units across as down, fewer
// the bigger the brush; the fine ripples are laid out in them), "Mask" (none: the whole frame
// is under water) and "Background" (the scene drawn so far).
float2 frequency;
float amplitude;
float time;
float2 Scale;
texture Mask;
texture Background;

glsl {
    // Two crossing waves, each pushing across its own direction, slightly out of step so the
    // wobble never repeats the same shape twice in a row, and over them finer ripples, six to
    // the picture's height at brush size 1, running the other way. Amplitude 0 reads the scene
    // as it is.
    vec4 under_water(vec2 uv)
    {
        const float tau = 6.2831853;
        const float kRipples = 6.0 * tau;
        vec2 shift = vec2(sin(uv.y * frequency.y * tau + time), cos(uv.x * frequency.x * tau + 0.83 * time));
        vec2 p = uv * Scale * kRipples;
        shift += 0.3 * vec2(sin(p.y + p.x * 0.4 - 2.1 * time), cos(p.x - p.y * 0.3 - 1.7 * time));
        return vec4(texture(Background, uv + shift * amplitude).rgb, 1.0);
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
