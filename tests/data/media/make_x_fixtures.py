#!/usr/bin/env python3
"""Writes the .x mesh fixtures of the media tests: one cube in text and in binary form.

The cube has side 2 around the origin, 24 vertices (four per face, each face with its own
texture corners and normal, as exporters write hard-edged models) and 12 triangles, inside a
frame translated by (1, 2, 3); loaded, it must give 24 vertices, 12 faces and the bounding
sphere centre (1, 2, 3), radius sqrt(3).
Run from this folder: python3 make_x_fixtures.py
"""
import struct

FACES = [  # four corners per face, clockwise seen from outside (Direct3D's front faces)
    [(-1, 1, -1), (1, 1, -1), (1, -1, -1), (-1, -1, -1)],   # -z
    [(1, 1, 1), (-1, 1, 1), (-1, -1, 1), (1, -1, 1)],       # +z
    [(-1, 1, 1), (1, 1, 1), (1, 1, -1), (-1, 1, -1)],       # +y
    [(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)],   # -y
    [(-1, 1, 1), (-1, 1, -1), (-1, -1, -1), (-1, -1, 1)],   # -x
    [(1, 1, -1), (1, 1, 1), (1, -1, 1), (1, -1, -1)],       # +x
]
NORMALS = [(0, 0, -1), (0, 0, 1), (0, 1, 0), (0, -1, 0), (-1, 0, 0), (1, 0, 0)]
UV = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
MATRIX = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1]

vertices = [corner for face in FACES for corner in face]
uvs = [UV[i % 4] for i in range(len(vertices))]
triangles = []
for f in range(len(FACES)):
    a = 4 * f
    triangles += [(a, a + 1, a + 2), (a, a + 2, a + 3)]


def text_form():
    out = ["xof 0303txt 0032", "", "Frame Cube {", "  FrameTransformMatrix {"]
    out.append("    " + ",".join(f"{v:.6f}" for v in MATRIX) + ";;")
    out.append("  }")
    out.append("  Mesh CubeMesh {")
    out.append(f"    {len(vertices)};")
    out.append(",\n".join(f"    {x:.6f};{y:.6f};{z:.6f};" for x, y, z in vertices) + ";")
    out.append(f"    {len(triangles)};")
    out.append(",\n".join(f"    3;{a},{b},{c};" for a, b, c in triangles) + ";")
    out.append("    MeshNormals {")
    out.append(f"      {len(NORMALS)};")
    out.append(",\n".join(f"      {x:.6f};{y:.6f};{z:.6f};" for x, y, z in NORMALS) + ";")
    out.append(f"      {len(triangles)};")
    out.append(",\n".join(f"      3;{t // 2},{t // 2},{t // 2};" for t in range(len(triangles))) + ";")
    out.append("    }")
    out.append("    MeshTextureCoords {")
    out.append(f"      {len(uvs)};")
    out.append(",\n".join(f"      {u:.6f};{v:.6f};" for u, v in uvs) + ";")
    out.append("    }")
    out.append("  }")
    out.append("}")
    return ("\n".join(out) + "\n").encode()


NAME, INT_LIST, FLOAT_LIST, OBRACE, CBRACE = 1, 6, 7, 10, 11


def name(text):
    return struct.pack("<HI", NAME, len(text)) + text.encode()


def ints(values):
    return struct.pack("<HI", INT_LIST, len(values)) + struct.pack(f"<{len(values)}I", *values)


def floats(values):
    return struct.pack("<HI", FLOAT_LIST, len(values)) + struct.pack(f"<{len(values)}f", *values)


def brace(open_):
    return struct.pack("<H", OBRACE if open_ else CBRACE)


def binary_form():
    body = name("Frame") + name("Cube") + brace(True)
    body += name("FrameTransformMatrix") + brace(True) + floats(MATRIX) + brace(False)
    body += name("Mesh") + name("CubeMesh") + brace(True)
    body += ints([len(vertices)]) + floats([c for v in vertices for c in v])
    body += ints([len(triangles)] + [n for t in triangles for n in (3,) + t])
    body += name("MeshNormals") + brace(True)
    body += ints([len(NORMALS)]) + floats([c for n in NORMALS for c in n])
    body += ints([len(triangles)] + [n for t in range(len(triangles)) for n in (3, t // 2, t // 2, t // 2)])
    body += brace(False)
    body += name("MeshTextureCoords") + brace(True)
    body += ints([len(uvs)]) + floats([c for uv in uvs for c in uv])
    body += brace(False) + brace(False) + brace(False)
    return b"xof 0303bin 0032" + body


with open("cube_text.x", "wb") as f:
    f.write(text_form())
with open("cube_binary.x", "wb") as f:
    f.write(binary_form())
