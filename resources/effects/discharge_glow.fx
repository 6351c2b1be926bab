// The glow of an electric discharge (resource 97 of "common_res.dll" when no module has it).
// The segment pictures are grey: brightness is both colour and coverage. A glow picture may
// also carry its shape in its alpha (a soft puff): the glow takes brightness times alpha.
//   Blend_Max     the segments with the glow picture into the glow target, brightest wins
//   Blend_Screen  the scene with the glow screened over it, on the whole target
//   Blend_Normal  the scene with the glow laid over it as a bright cover
//   Common        the segments themselves, added in their vertex colour
texture Texture1;               // the glow picture, the scene, or the segment picture
texture Texture2;               // the glow target
float4 BlendColor = 1, 1, 1, 1; // glow colour (red, green, blue) and strength

glsl {
    vec3 glow_at(vec2 uv) { return texture(Texture2, uv).rgb * BlendColor.rgb * BlendColor.a; }
}

technique Blend_Max {
    pass {
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        BlendOp = Max;
        CullMode = None;
        sampler Texture1 { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                // Brightness and coverage both shape the glow: a grey picture carries its shape
                // in its brightness, a soft puff in its alpha.
                vec4 t = texture(Texture1, vl_tex[0].xy);
                float g = t.r * t.a * vl_color0.a;
                vl_frag_color = vec4(g, g, g, g);
            }
        }
    }
}

technique Blend_Screen {
    pass {
        AlphaBlendEnable = false;
        sampler Texture1 { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Texture2 { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec3 scene = texture(Texture1, vl_tex[0].xy).rgb;
                vec3 glow = clamp(glow_at(vl_tex[0].xy), 0.0, 1.0);
                vl_frag_color = vec4(1.0 - (1.0 - scene) * (1.0 - glow), 1.0);
            }
        }
    }
}

technique Blend_Normal {
    pass {
        AlphaBlendEnable = false;
        sampler Texture1 { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Texture2 { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec3 scene = texture(Texture1, vl_tex[0].xy).rgb;
                vec3 glow = clamp(glow_at(vl_tex[0].xy), 0.0, 1.0);
                float cover = max(glow.r, max(glow.g, glow.b));
                vl_frag_color = vec4(mix(scene, glow / max(cover, 1e-4), cover), 1.0);
            }
        }
    }
}

technique Common {
    pass {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        CullMode = None;
        sampler Texture1 { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                float g = texture(Texture1, vl_tex[0].xy).r;
                vl_frag_color = vec4(vl_color0.rgb, g * vl_color0.a);
            }
        }
    }
}
