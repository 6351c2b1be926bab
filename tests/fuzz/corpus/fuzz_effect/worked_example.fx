// A picture, tinted and cut out by a mask, blended over the scene.
float4 Tint = 1, 1, 1, 1;   // multiplies the picture: red, green, blue, alpha
float Strength = 1;         // scales the mask
float4x4 WorldViewProj;     // places the vertices of the "Placed" technique
texture Picture;            // sampler stage 0
texture Mask;               // sampler stage 1 (its alpha is used)

glsl {
    vec4 masked_picture(vec2 uv)
    {
        vec4 colour = texture(Picture, uv) * Tint;
        colour.a *= clamp(texture(Mask, uv).a * Strength, 0.0, 1.0);
        return colour;
    }
}

// For pre-transformed quads, or anything the fixed-function vertex stage places.
technique Main {
    pass Blend {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        sampler Picture { AddressU = Clamp; AddressV = Clamp; MinFilter = Point; MagFilter = Point; }
        sampler Mask { MinFilter = Point; MagFilter = Point; }
        fragment {
            void main() { vl_frag_color = masked_picture(vl_tex[0].xy); }
        }
    }
}

// For untransformed vertices that the scene code places with its own matrix.
technique Placed {
    pass {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        sampler Picture { MinFilter = Point; MagFilter = Point; }
        sampler Mask { MinFilter = Point; MagFilter = Point; }
        vertex {
            out vec2 uv;
            void main()
            {
                gl_Position = WorldViewProj * vec4(vl_position.xyz, 1.0);
                uv = vl_texcoord0.xy;
            }
        }
        fragment {
            in vec2 uv;
            void main() { vl_frag_color = masked_picture(uv); }
        }
    }
}
