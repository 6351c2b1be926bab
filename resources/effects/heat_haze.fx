// Heat haze: the finished layer, redrawn with every pixel pushed a little by a slowly
// scrolling bump map, so the picture wobbles as if seen through rising hot air.
// The scene code sets "SceneTex" (the layer drawn so far), "Bumpmap" (a tiling normal map),
// "stenght" (how far a pixel moves, as a share of the picture), "Offset" (the bump map's
// scroll) and "bump_scale" (how many bump-map tiles cover the picture, across and down).
texture SceneTex;
texture Bumpmap;
float stenght;
float2 Offset;
float2 bump_scale;

technique BumpmapDistortLow2 {
    pass Distort {
        AlphaBlendEnable = false;
        sampler SceneTex { AddressU = Clamp; AddressV = Clamp; MinFilter = Linear; MagFilter = Linear; }
        sampler Bumpmap { AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; }
        fragment {
            void main()
            {
                // The quad's corners land on pixel centres, so a texel's centre is half a
                // texel further on: without this the whole picture would blur a little.
                vec2 uv = vl_tex[0].xy + 0.5 / vec2(textureSize(SceneTex, 0));
                // Two layers of the bump map drifting apart make the wobble wander instead of
                // sliding the picture along one way.
                vec2 a = texture(Bumpmap, uv * bump_scale + Offset).xy * 2.0 - 1.0;
                vec2 b = texture(Bumpmap, uv * bump_scale * 2.3 - Offset * 1.7 + 0.37).xy * 2.0 - 1.0;
                vec2 shift = (a + 0.5 * b) * stenght * 4.0;
                vl_frag_color = vec4(texture(SceneTex, uv + shift).rgb, 1.0);
            }
        }
    }
}
