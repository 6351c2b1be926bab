// The background copy: inside the mask, the scene drawn so far moved by "offset" (picture
// widths and heights; positive moves right and down), wrapping round the picture's edges.
// The scene code sets "offset", "Scale", "Mask" and "Background". Only "MainFX" has the scene
// to copy; "Main" leaves the frame as it is.
float2 offset;
float2 Scale;
texture Mask;
texture Background;

technique Main {
    pass Nothing {
        AlphaBlendEnable = true;
        SrcBlend = Zero;
        DestBlend = One;
        fragment {
            void main() { vl_frag_color = vec4(0.0); }
        }
    }
}

technique MainFX {
    pass Copy {
        AlphaBlendEnable = false;
        sampler Mask { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Background { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                vec2 uv = vl_tex[0].xy;
                vec3 scene = texture(Background, uv).rgb;
                vec3 copy = texture(Background, uv - offset).rgb;
                vl_frag_color = vec4(mix(scene, copy, texture(Mask, uv).a), 1.0);
            }
        }
    }
}
