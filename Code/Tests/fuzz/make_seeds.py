#!/usr/bin/env python3
# Writes the seed corpora of the fuzz targets that read text or a simple binary
# layout into Code/Tests/fuzz/corpus/<target>/, from the game's own files under
# Data/ and Code/Tests/fixtures/ (cut to a few KB) and from small files built
# here in the layouts the readers take. The seeds of the chunk files, the
# player and settings records and the map records come from the game's own
# writers: build/fuzz/fuzz/make_fuzz_seeds Code/Tests/fuzz/corpus.
#
#   Code/Tests/fuzz/make_seeds.py
import os
import re
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
CORPUS = os.path.join(ROOT, "Code", "Tests", "fuzz", "corpus")
MAX_SEED = 4096


def read(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


def cut(data, limit=MAX_SEED, at=b"\n"):
    """The first limit bytes, ended at the last line end inside them."""
    if len(data) <= limit:
        return data
    end = data.rfind(at, 0, limit)
    return data[: end + 1] if end > 0 else data[:limit]


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- archives (".ipq") ---------------------------------------------------------

def archive(members, scrambled):
    out = struct.pack("<IBI", 0x31515049, 1 if scrambled else 0, len(members))
    offset = 0
    for name, data in members:
        units = name.encode("utf-16-le")
        out += struct.pack("<I", len(units) // 2) + units + struct.pack("<II", len(data), offset)
        offset += len(data)
    for _, data in members:
        if scrambled and data:
            data = data[:1] + bytes(b ^ 0xA5 for b in data[1:])
        out += data
    return out


def archive_seeds():
    start, kingdom = read("Data", "start.gs"), read("Data", "kingdom.gs")
    whole = archive([("start.gs", start[:300]), ("kingdom.gs", kingdom[:300])], True)
    put("fuzz_archive_index", "scripts.ipq", whole)
    put("fuzz_archive_index", "plain.ipq", archive([("Unittypes.txt", b"a\tb\r"), ("e.txt", b"")], False))
    put("fuzz_archive_index", "cut_in_index.ipq", whole[:40])
    put("fuzz_archive_index", "empty.ipq", archive([], True))


# --- DDS ---------------------------------------------------------------------

def dds(width, height, mips, pixel_format, data, caps2=0):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | (0x20000 if mips > 1 else 0)
    header = struct.pack("<7I", 124, flags, height, width, 0, 0, mips) + b"\0" * 44
    header += pixel_format
    header += struct.pack("<4I", 0x1000 | (0x400008 if mips > 1 else 0), caps2, 0, 0) + b"\0" * 4
    return b"DDS " + header + data


def fourcc(code):
    return struct.pack("<II4s5I", 32, 0x4, code, 0, 0, 0, 0, 0)


def masks(bits, r, g, b, a, flags=0x40):
    return struct.pack("<II4s5I", 32, flags | (0x1 if a else 0), b"\0\0\0\0", bits, r, g, b, a)


def dds_seeds():
    argb = masks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    texels = bytes(range(16)) + bytes(range(100, 104))  # 2x2 then 1x1
    put("fuzz_dds", "argb_2x2_mips.dds", dds(2, 2, 2, argb, texels))
    put("fuzz_dds", "dxt1_4x4.dds", dds(4, 4, 1, fourcc(b"DXT1"), bytes([0xFF, 0xFF, 0, 0, 0x1B, 0x1B, 0x1B, 0x1B])))
    dxt5 = bytes([0xFF, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x1F, 0xF8, 0, 0, 0xE4, 0xE4, 0xE4, 0xE4])
    put("fuzz_dds", "dxt5_8x8_mips.dds", dds(8, 8, 4, fourcc(b"DXT5"), dxt5 * 7))
    put("fuzz_dds", "r5g6b5_2x1.dds", dds(2, 1, 1, masks(16, 0xF800, 0x7E0, 0x1F, 0), bytes([0x1F, 0xF8, 0xE0, 0x07])))
    put("fuzz_dds", "cube_1x1.dds", dds(1, 1, 1, argb, bytes(range(24)), 0x200 | 0xFC00))
    put("fuzz_dds", "l8_2x2.dds", dds(2, 2, 1, masks(8, 0xFF, 0, 0, 0, 0x20000), bytes([0, 80, 160, 240])))


# --- BMP ---------------------------------------------------------------------

def bmp(width, height, bits, palette, rows):
    stride = (width * bits // 8 + 3) & ~3
    pixels = b"".join(r.ljust(stride, b"\0") for r in reversed(rows))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def bmp_seeds():
    green, grey, blue = b"\0\xc8\0", b"\x80\x80\x80", b"\xc8\0\0"  # BGR
    rows = [green + green + grey + blue, green + grey + grey + blue, blue + blue + green + green,
            grey + green + blue + grey]
    put("fuzz_mapbitmap", "terrain_4x4_24bit.bmp", bmp(4, 4, 24, b"", rows))
    palette = b"\0\xc8\0\0" + b"\x80\x80\x80\0" + b"\xc8\0\0\0"
    put("fuzz_mapbitmap", "terrain_3x2_8bit.bmp", bmp(3, 2, 8, palette, [b"\0\1\2", b"\2\1\0"]))
    grey_rows = [bytes([0, 64, 128, 255]), bytes([255, 128, 64, 0])]
    ramp = b"".join(bytes([i, i, i, 0]) for i in range(256))
    put("fuzz_mapbitmap", "elevation_4x2_8bit.bmp", bmp(4, 2, 8, ramp, grey_rows))


# --- PNG (inside the model target's buffer and for the core text target) ------

def png(width, height, rgba):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def glb(json_text, blob):
    body = json_text.encode()
    body += b" " * (-len(body) % 4)
    blob += b"\0" * (-len(blob) % 4)
    chunks = struct.pack("<I4s", len(body), b"JSON") + body + struct.pack("<I4s", len(blob), b"BIN\0") + blob
    return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def picture(name, mime, image, extras=""):
    return glb('{"asset":{"version":"2.0"},"buffers":[{"byteLength":%d}],'
               '"bufferViews":[{"buffer":0,"byteLength":%d}],'
               '"images":[{"name":"%s","mimeType":"%s","bufferView":0}],'
               '"textures":[{"source":0%s}]}' % (len(image), len(image), name, mime, extras), image)


def picture_seeds():
    checker = b"".join((b"\xff\0\xff\xff" if (x // 2 + y // 2) % 2 else b"\0\0\0\xff")
                       for y in range(4) for x in range(4))
    put("fuzz_glb_picture", "checker_png.gr2", picture("Checker.png", "image/png", png(4, 4, checker)))
    put("fuzz_dds", "checker.png", png(4, 4, checker))  # the whole-image decoder takes PNG as well
    put("fuzz_glb_picture", "checker_png_mips.gr2",
        picture("Checker.png", "image/png", png(4, 4, checker), ',"extras":{"mipLevels":2}'))
    dxt1 = dds(4, 4, 1, fourcc(b"DXT1"), bytes([0xFF, 0xFF, 0, 0, 0x1B, 0x1B, 0x1B, 0x1B]))
    put("fuzz_glb_picture", "dxt1.gr2", picture("Dxt1.dds", "image/vnd-ms.dds", dxt1, ',"extras":{"alpha":true}'))
    argb = dds(2, 2, 2, masks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), bytes(range(20)))
    put("fuzz_glb_picture", "argb_mips.gr2", picture("Argb.dds", "image/vnd-ms.dds", argb))


# --- glTF models: JSON, a zero byte, the BIN chunk ---------------------------

def model_seeds():
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
    joints = struct.pack("<12B", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0)
    weights = struct.pack("<12f", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)
    matrices = struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) * 2
    times, rotations = struct.pack("<2f", 0, 1), struct.pack("<8f", 0, 0, 0, 1, 0, 0.7071, 0, 0.7071)
    blob = positions + indices + joints + weights + matrices + times + rotations
    o = [0]
    for part in (positions, indices, joints, weights, matrices, times, rotations):
        o.append(o[-1] + len(part))
    views = ",".join('{"buffer":0,"byteOffset":%d,"byteLength":%d}' % (o[i], o[i + 1] - o[i]) for i in range(7))
    # Positions and indices, shared by both models; the buffer of both.
    mesh_accessors = ('{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},'
                      '{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}')
    buffers = '"bufferViews":[%s],"buffers":[{"byteLength":%d}]}' % (views, len(blob))
    triangle = ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],'
                '"nodes":[{"name":"Tri","mesh":0}],'
                '"meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],'
                '"materials":[{"name":"Plain"}],"accessors":[' + mesh_accessors + '],' + buffers)
    put("fuzz_model_reader", "triangle.bin", triangle.encode() + b"\0" + blob)
    skinned = ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],'
               '"nodes":[{"name":"Root","children":[2]},{"name":"Body","mesh":0,"skin":0},'
               '{"name":"Arm","translation":[0,1,0]}],'
               '"skins":[{"joints":[0,2],"inverseBindMatrices":4}],'
               '"meshes":[{"name":"Body","primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":3},'
               '"indices":1}]}],'
               '"animations":[{"name":"Walk","channels":[{"sampler":0,"target":{"node":2,"path":"rotation"}}],'
               '"samplers":[{"input":5,"output":6}]}],'
               '"accessors":[' + mesh_accessors + ',{"bufferView":2,"componentType":5121,"count":3,"type":"VEC4"},'
               '{"bufferView":3,"componentType":5126,"count":3,"type":"VEC4"},'
               '{"bufferView":4,"componentType":5126,"count":2,"type":"MAT4"},'
               '{"bufferView":5,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},'
               '{"bufferView":6,"componentType":5126,"count":2,"type":"VEC4"}],' + buffers)
    put("fuzz_model_reader", "skinned_walk.bin", skinned.encode() + b"\0" + blob)


# --- texts --------------------------------------------------------------------

# The script target skips texts holding these words (fuzz_script.cpp), after
# taking out the allowed ones.
SCRIPT_ALLOWED = (b"enumfiles", b"fileexists", b"isdirectory")
SCRIPT_SKIPPED = (b"loop", b"repeat", b"for", b"run", b"file", b"write", b"debug", b"sort")


def runnable_script(text):
    """The lines of a script the script target runs."""
    kept = []
    for line in text.split(b"\n"):
        rest = line
        for word in SCRIPT_ALLOWED:
            rest = rest.replace(word, b" ")
        if not any(word in rest for word in SCRIPT_SKIPPED):
            kept.append(line)
    return b"\n".join(kept)


def vassal_seeds():
    put("fuzz_vassal_table", "vassals.txt", cut(read("Data", "Graphics", "Vassals.txt"), at=b"\r\n"))
    put("fuzz_vassal_table", "cells.txt",
        b"7\tOsric\tFrench\tKnight\tkingdom\tCommon Knight\tFootmen\tTemplar\t12\t190\t15\t40\t"
        b"(CATAPULT_UNIT,2,0,3)\t(GARRISON_CATAPULT_UNIT,1,0,3)\t\t\t\t\t\t\t"
        b"(HonorMore,3,0)\t(PossessXUnitsOfTypeY,20,0,Footmen)\t(PossessRegionNamed,0,0,North)\r\n"
        b"8\tBad\tEnglish\tSerf\tEmperor\r\n")
    for name in ("EnglishNames.txt", "ItalianNames.txt"):
        put("fuzz_vassal_names", name.lower(), cut(read("Data", "Graphics", name), at=b"\r\n"))
    put("fuzz_vassal_names", "empty.txt", b"; no names\r\n")
    put("fuzz_unit_types", "unittypes.txt", cut(read("Data", "Graphics", "Unittypes.txt"), at=b"\r\n"))
    put("fuzz_unit_types", "duplicates.txt", b"Footmen\r\nFootmen\tm\tt\ti\tLightInfantry\r\nGolem\tm\tt\ti\tClay\r\n")
    put("fuzz_castle_components", "castlemodels.txt", cut(read("Data", "Graphics", "CastleModels.txt"), at=b"\r\n"))
    put("fuzz_castle_components", "duplicates.txt",
        b"SmStoneWall\tWALL\t3\t1\r\nsmstonewall\tcustom\t2\t2\t0\tm\t2\t1\r\nHall\tBARN\t-1\t99999999999\r\n")


def text_seeds():
    for name in ("start.gs", "kingdom.gs"):
        put("fuzz_script", name, runnable_script(read("Data", name)))
    put("fuzz_script", "tilesets_head.gs", runnable_script(cut(read("Data", "tilesets.gs"), 2048)))
    put("fuzz_script", "files.gs",
        b'/names [ 8 string 8 string 8 string ] def\n"*.gs" names dir\n"sub\\\\*" names dir\n'
        b'"" "*.gs" { print } enumfiles\n"sub" "*" { dup isdirectory exch fileexists } enumfiles\n'
        b'"sub" isdirectory "a.gs" fileexists "nosuch" fileexists\n')
    put("fuzz_script", "values.gs",
        b'/d 4 dict def d begin /x 1 def /s (abc) def end\n[ 1 2.5 (t) /n { 3 4 add } ] dup length exch\n'
        b'10 string dup (hello) strcpy (, world) strcat\n7 3 idiv 7 3 mod 2 10 bitshift 3.0 sqrt cvi\n'
        b'{ 1 2 } exec d /x get d /y known "a.b" "." strchr\n')
    for name in os.listdir(os.path.join(CORPUS, "fuzz_script")):
        path = os.path.join(CORPUS, "fuzz_script", name)
        with open(path, "rb") as f:
            if runnable_script(f.read()) != open(path, "rb").read():
                raise SystemExit("script seed %s would be skipped" % name)

    for name in ("aip_common.aip", "sample.aip"):
        put("fuzz_declfile", name, read("Code", "Tests", "fixtures", "aip", name))

    project = read("Data", "qarv3.idp")
    lines = [l for l in project.split(b"\n") if b"DLLFILENAME" not in l.upper()]
    project = b"\n".join(lines)
    dialogs = project.find(b"[DIALOGS]")
    put("fuzz_dialog_project", "head_and_resources.idp", cut(project[:dialogs], 3072))
    body = project[dialogs:]
    put("fuzz_dialog_project", "dialogs.idp", project[:project.find(b"[RESOURCES]")] + cut(body, 3072))
    put("fuzz_dialog_project", "dialogs_utf16.idp", b"\xff\xfe" + cut(project, 1536).decode("utf-8").encode("utf-16-le"))

    objects = read("Data", "Graphics", "MapObjects.txt")
    put("fuzz_table", "MapObjects_head.txt", cut(objects, 2048, b"\r"))
    put("fuzz_table", "qarv3text_head.txt", cut(read("Data", "qarv3text.txt"), 1536))
    put("fuzz_mapobjects", "table_MapObjects.bin", b"\x01" + cut(objects, 3072, b"\r"))

    for name in ("DownArrow.txt", "Dust.txt", "Fire.txt", "Smoke.txt"):
        put("fuzz_particle_effect", name, read("Data", "ParticleEffects", name))

    shaders = os.path.join(ROOT, "Data", "Graphics", "Enviro", "Shaders")
    for name in ("Basic1BoneVS11.vsh", "BasicLitPS11.psh", "MoatWaterVS11.vsh", "MoatWaterPS11.psh",
                 "RiverWaterPS11.psh", "FogShallowWaterVS11.vsh"):
        put("fuzz_shader_assembler", name, read("Data", "Graphics", "Enviro", "Shaders", name))
    assert os.path.isdir(shaders)

    text = read("Data", "qarv3text.txt")
    put("fuzz_core_text", "texts_utf8.txt", cut(text, 1024))
    put("fuzz_core_text", "cp1252.txt", "Ælfgar’s “keep” — 5 € · naïve".encode("cp1252"))
    put("fuzz_core_text", "wildcards.txt", "*.gs?top.gs*.*Unit*.txtunittypes.TXT".encode("utf-8"))


# --- dictionaries: Code/Tests/fuzz/<target>.dict -----------------------------

def source(*parts):
    return read("Code", "Source", *parts).decode("utf-8", "replace")


def write_dict(target, words, comment):
    seen, lines = set(), ["# " + comment + " (written by make_seeds.py)"]
    for w in words:
        if isinstance(w, str):
            w = w.encode("utf-8")
        if not w or w in seen:
            continue
        seen.add(w)
        escaped = "".join(chr(b) if 32 <= b < 127 and b not in (34, 92) else "\\x%02X" % b for b in w)
        lines.append('"%s"' % escaped)
    with open(os.path.join(ROOT, "Code", "Tests", "fuzz", target + ".dict"), "w") as f:
        f.write("\n".join(lines) + "\n")


def dicts():
    operators = re.findall(r'\{"([a-z_0-9]+)", GSOp_', source("core", "GSOperators.cpp"))
    runnable = [w for w in operators if runnable_script(w.encode()) == w.encode()]
    write_dict("fuzz_script", runnable + ["{", "}", "[", "]", "(", ")", "/", "//", "<", ">", "%", ";", "\"",
                                          "3.5", "-1", "16#FF", "1e9", "2147483647"],
               "the script operators the target runs and the scanner's tokens")

    keys = set()
    for name in os.listdir(os.path.join(ROOT, "Code", "Source", "dialog")):
        if name.endswith(".cpp"):
            keys.update(re.findall(r'"([A-Z][A-Z_0-9]{2,})"', source("dialog", name)))
    keys -= {"HOMEPAGE", "DLLFILENAME"}
    write_dict("fuzz_dialog_project", sorted(keys) + ["[", "]", "=", "{", "}", "\"", ",", "STARTPROC\n", "ENDPROC\n"],
               "the dialog project's section names, keys and values")

    opcodes = re.findall(r'\{"([a-z_0-9.]+)", k', source("platform", "d3d", "ShaderCode.cpp"))
    write_dict("fuzz_shader_assembler", opcodes + ["vs.1.1", "ps.1.1", "vs.1.0", "ps.1.0", "r0", "c0", "v0",
                                                   "t0", "a0.x", "oPos", "oFog", "oPts", "oD0", "oT0", "c[a0.x+1]",
                                                   ".xyzw", ".w", "_x2", "_sat", "_bias", "-", "+", ",", ";", "//",
                                                   "dcl_position", "1.0"],
               "the shader assembler's instructions, registers and modifiers")

    chunks = re.findall(r'\{"([A-Za-z]+)", [0-9]+\}', source("shell", "cSerializeGame.cpp"))
    framing = [c.encode() + b"\0" for c in chunks] + [b"QXMAP\0", b"QXGAME\0", b"QXCOMBATMAP\0",
                                                     b"\0\0\0\0", b"\xff\xff\xff\x7f", b"\x10\0\0\0"]
    for target in ("fuzz_mapfile", "fuzz_savegame", "fuzz_combatmapfile"):
        write_dict(target, framing, "the chunk names and the magics of the chunk files")

    gltf = ["asset", "version", "2.0", "scene", "scenes", "nodes", "children", "mesh", "meshes", "skin", "skins",
            "joints", "inverseBindMatrices", "primitives", "attributes", "POSITION", "NORMAL", "TEXCOORD_0",
            "JOINTS_0", "WEIGHTS_0", "indices", "material", "materials", "accessors", "bufferView", "bufferViews",
            "buffer", "buffers", "byteOffset", "byteLength", "byteStride", "componentType", "count", "type",
            "SCALAR", "VEC2", "VEC3", "VEC4", "MAT4", "min", "max", "animations", "channels", "samplers",
            "sampler", "target", "node", "path", "translation", "rotation", "scale", "matrix", "input",
            "output", "interpolation", "LINEAR", "STEP", "images", "textures", "source", "mimeType",
            "image/png", "image/vnd-ms.dds", "extras", "mipLevels", "alpha", "name", "5126", "5123", "5121",
            "5125", '":', '":[', '":{', "},{", "true", "-1"]
    write_dict("fuzz_model_reader", gltf, "glTF keys and values")
    write_dict("fuzz_glb_picture", gltf + [b"glTF", b"JSON", b"BIN\0", b"DDS ", b"DXT1", b"DXT5",
                                           b"\x89PNG\r\n\x1a\n", b"IHDR", b"IDAT", b"IEND"],
               "GLB chunks, glTF keys and the image signatures")
    write_dict("fuzz_dds", [b"DDS ", b"DXT1", b"DXT3", b"DXT5", b"\x7c\0\0\0", b"\x20\0\0\0",
                            b"\0\xfc\0\0", b"\0\x02\0\0", b"\xff\0\0\xff", b"\0\0\x02\0"],
               "the DDS magic, four-character codes, sizes and flags")
    write_dict("fuzz_declfile", ["#define", "#include", "#if", "#else", "#endif", "int", "float", "double", "char",
                                 "struct", "if", "else", "{", "}", "[", "]", ";", "=", "*", "/*", "*/", "//", "\"",
                                 "'", "^", "a", "b", "c", "x", "s", "t", "R", "input.aip"],
               "the declaration language's words and the names the target asks for")


def vassal_dicts():
    abilities = re.findall(r'\{"([A-Za-z_0-9 ]+)", [0-9]+, ', source("houses", "cVassalAbility.cpp"))
    kinds = re.findall(r'REQ\("([A-Za-z]+)"', source("houses", "cVassalAbility.cpp"))
    words = re.findall(r'\{"([A-Za-z]+)", (?:u"T_|"[a-z_0-9A-Z]+_info"|nullptr)', source("houses", "cVassal.cpp"))
    nations = ["English", "Scottish", "Irish", "French", "Flemish", "Swiss", "Teutonic", "Italian"]
    write_dict("fuzz_vassal_table", abilities + kinds + words + nations +
               ["Lesser", "Common", "Regional", "Kingdom", "(", ",", ")", "\t", "\r\n", ";", "-1", "255"],
               "the vassal table's words: abilities, requirement kinds, types, orders, nationalities, power levels")
    basics = re.findall(r'"([A-Za-z]+)"', source("battle", "cUnitTypeDatabase.cpp").split("kUnitBasicTypes[] = {")[1].split("};")[0])
    forms = re.findall(r'"([A-Za-z]+)"', source("battle", "cUnitTypeDatabase.cpp").split("kUnitFormations[] = {")[1].split("};")[0])
    write_dict("fuzz_unit_types", basics + forms + ["\t", "\r\n", ";", "1", "0", "-1", "2.5", "1e9"],
               "the unit type table's basic types and formations")
    kinds = re.findall(r'\{"([A-Z]+)", cCastleComponentType::KIND_', source("battle", "cCastleComponentDatabase.cpp"))
    write_dict("fuzz_castle_components", kinds + ["Stone", "\t", "\r\n", ";", "1", "2", "-1", "2147483648"],
               "the castle component table's kinds and flag values")
    write_dict("fuzz_vassal_chunk", [b"\xff\xff\xff\xff", b"\x01\0\0\0", b"\x04\0\0\0", b"\x03\0", b"\0\0\0\0"],
               "counts, IDs and the none of the vassal records")


# --- the path finder's records ---------------------------------------------------

def path_seeds():
    """The first byte picks the record: 0 "PathFinding", 1 the parcel path table, 2 a path queue."""
    put("fuzz_path_records", "pathfinding_8.bin",
        b"\x00" + struct.pack("<ii", 0, 8) + bytes([2, 3, 8, 16, 16, 16, 16, 16]))
    put("fuzz_path_records", "pathtable_v2_3.bin", b"\x01" + struct.pack("<Ii", 2, 3) + bytes([255, 1, 2, 0, 255, 2, 1, 1, 255]))
    put("fuzz_path_records", "pathtable_v1_9.bin", b"\x01" + struct.pack("<Ii", 1, 9) + struct.pack("<9h", -1, 2, 2, 1, -1, 2, 1, 1, -1))
    put("fuzz_path_records", "pathtable_v0_4.bin", b"\x01" + struct.pack("<Ii", 0, 4) + struct.pack("<4h", -1, 1, 0, -1))
    put("fuzz_path_records", "pathqueue_2.bin", b"\x02" + struct.pack("<5i", 5, 2, 77, 10, 20))


# --- the companies of a battle scenario -------------------------------------------

def battle_company_seeds():
    """BATTLE_COMPANY rows through the scenario reader: the bundled battle and rows at and past their bounds."""
    put("fuzz_battle_companies", "FieldTest.txt", cut(read("Data", "scenarios", "FieldTest.txt"), at=b"\r\n"))
    put("fuzz_battle_companies", "rows.txt", b"\r\n".join([
        b"BATTLE_SCENARIO",
        b"BATTLE_COMPANY\t20\t0\t10\t12\tne\tFootmen",
        b"BATTLE_COMPANY\t5\t1\t30\t12\tsw\t3",
        b"BATTLE_COMPANY\t9\t2\t-40\t99999\tup\t7",
        b"BATTLE_COMPANY\t0\t1\t0\t0\tN\tFootmen",
        b"BATTLE_COMPANY\t201\t16\t0\t0\tN\tFootmen",
        b"BATTLE_COMPANY\t5\t1\t\t0\tN\tLight Cavalry",
        b"BATTLE_COMPANY\t5\t1\t0\t0\tN\t99",
        b"BATTLE_COMPANY\t5"]) + b"\r\n")
    write_dict("fuzz_battle_companies",
               ["BATTLE_COMPANY", "BATTLE_SCENARIO", "\t", "\r\n", "N", "NE", "E", "SE", "S", "SW", "W", "NW",
                "Footmen", "Light Cavalry", "MountedKnight", "Crossbowmen", "3", "7", "200", "201", "15", "16", "-1"],
               "the cells of BATTLE_COMPANY rows: keywords, facings, the target's unit types and vassals, bounds")


# --- the orders of a battle ----------------------------------------------------------

def battle_order_seeds():
    """Order streams of six bytes (wait, kind, company, three operands); the first byte's high bit puts both sides under the battle AI."""
    orders = [
        bytes([2, 0, 0, 100, 120, 0]),     # move
        bytes([3, 3, 1, 4, 0, 0]),         # attack a company
        bytes([1, 5, 2, 6, 0, 0]),         # formation
        bytes([4, 6, 3, 2, 0, 0]),         # melee mode
        bytes([5, 10, 4, 0, 0, 0]),        # charge
        bytes([2, 9, 5, 0, 0, 0]),         # hold
        bytes([6, 1, 250, 200, 40, 0xC1]),  # move of a company it does not have, off the field
    ]
    stream = b"".join(orders)
    put("fuzz_battle_orders", "one_side_ai.bin", stream)
    put("fuzz_battle_orders", "both_sides_ai.bin", bytes([stream[0] | 0x80]) + stream[1:])
    put("fuzz_battle_orders", "both_sides_ai_alone.bin", b"\x80")


def main():
    path_seeds()
    archive_seeds()
    dds_seeds()
    bmp_seeds()
    picture_seeds()
    model_seeds()
    text_seeds()
    vassal_seeds()
    dicts()
    vassal_dicts()
    battle_company_seeds()
    battle_order_seeds()
    big = []
    for folder, _, files in os.walk(CORPUS):
        for f in files:
            if os.path.getsize(os.path.join(folder, f)) > MAX_SEED:
                big.append(os.path.join(folder, f))
    if big:
        print("seeds larger than %d bytes: %s" % (MAX_SEED, ", ".join(big)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
