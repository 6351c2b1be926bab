
// Parameters become uniforms of every program.
float strength = 0.5;
float2 Offset;
float4 Colors[2] = 1, 0, 0, 1, 0, 1, 0, 1;
float4x4 WorldViewProj;
texture Mask;

glsl {
    vec4 tint(vec4 c) { return c * Colors[0]; }   /* a } in a comment */
}

technique Main {
    pass P0 {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = invsrcalpha;
        AlphaRef = 0x80;
        sampler Mask { AddressU = Clamp; MinFilter = Linear; }
        fragment {
            void main() { if (true) { vl_FragColor = tint(texture(Mask, vl_TexCoord0)); } }
        }
    }
    pass {
        CullMode = None;
        vertex { void main() { gl_Position = WorldViewProj * vec4(vl_Position.xyz, 1.0); } }
        fragment { void main() { vl_FragColor = vec4(strength); } }
    }
}
technique MainFX { pass { fragment { void main() { vl_FragColor = vec4(1.0); } } } }
