// The waves brush: the scene inside the mask sways as waves run through it.
// The scene code sets "direction" (the way the waves run), "direction_n" (the way they push),
// "frequency" (waves per picture height), "amplitude" (push, in picture heights), "time" (the
// phase, radians),
// "Scale" (picture aspect over the brush size, 1 over the size), "Mask" and "Background".
float2 direction;
float2 direction_n;
float frequency;
float amplitude;
float time;
float2 Scale;
texture Mask;
texture Background;

glsl {
    // How far the scene at `uv` is pushed, already weighed by the mask.
    vec2 wave_offset(vec2 uv)
    {
        float m = texture(Mask, uv).a;
        vec2 p = uv * Scale;  // square units: waves stay round whatever the picture's shape
        // "time" is a phase in radians (0.08 of the brush time: about a third of a sway a
        // second at the default speed); "frequency" counts waves, so only it is turned.
        float phase = dot(p, direction) * frequency * 6.2831853 + time;
        vec2 push = direction_n * amplitude * sin(phase) * m;
        return vec2(push.x / max(Scale.x / Scale.y, 1e-3), push.y);
    }
}

technique Main {
    pass Sway {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vl_frag_color = vec4(texture(Background, uv + wave_offset(uv)).rgb, texture(Mask, uv).a);
            }
        }
    }
}

technique MainFX {
    pass Sway {
        AlphaBlendEnable = false;
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vl_frag_color = vec4(texture(Background, uv + wave_offset(uv)).rgb, 1.0);
            }
        }
    }
}
