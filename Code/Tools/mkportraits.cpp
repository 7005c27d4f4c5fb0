// mkportraits <folder>: paints the layers of the nobles' portraits into
// <folder>/Graphics/Interface/NoblePortraits/, one folder a face:
//   Portrait_BKG/Portrait_BKG_Solid.jpg   the solid background
//   Portrait_BKG/Portrait_BKG.gr2         the overlay tinted with the house
//                                         colour, drawn opaque as its colour
//                                         plus its alpha times the tint: the
//                                         background faded under a frame and
//                                         a banner held in the alpha
//   Portrait_M01 .. M03 (men), F01 .. F02 (women), with B the folder's base
//   "Portrait_<face>":
//     face      B_<age>_<skin>.jpg (men), B_<skin>.jpg (women), B_alpha.jpg
//     clothes   B_ClothesNN.jpg (men), B_<hair colour>_ClothesNN.jpg (women,
//               whose hair is painted with the dress), B_ClothesNN_alpha.jpg
//     hair      B_HairN_<hair colour>.jpg, B_HairN_alpha.jpg (men)
// and <folder>/Interface/portrait_sheet.bmp, the 600 x 132 sheet of the noble
// editor's portrait and part steps: parchment in a frame of stone.
// Ages Yng Old, skins LtS Dks MdS, hair colours Red Bld Brn Gry Blk (women
// have no grey), hair styles 1..3, clothes 01..06. Each colour picture is a
// JPEG; its alpha is a second, grey JPEG whose red channel is the alpha.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "GltfModelBuilder.h"
#include "ToolFiles.h"

namespace
{
namespace fs = std::filesystem;

constexpr int kW = 128, kH = 160;
constexpr int kMaleFaces = 3, kFemaleFaces = 2;
constexpr int kClothes = 6;
const char* const kAges[] = {"Yng", "Old"};
const char* const kSkins[] = {"LtS", "Dks", "MdS"};
const char* const kHairColours[] = {"Red", "Bld", "Brn", "Gry", "Blk"};

struct Rgb
{
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

const Rgb kSkinTones[] = {{232, 196, 170}, {120, 78, 52}, {186, 140, 104}};
const Rgb kHairTones[] = {{160, 64, 30}, {222, 190, 110}, {96, 62, 36}, {150, 150, 150}, {30, 26, 24}};
const Rgb kClothTones[] = {{120, 28, 32}, {30, 52, 120}, {40, 90, 44}, {90, 60, 110}, {140, 110, 40}, {60, 60, 64}};

// A layer: colour and coverage (0..1) per pixel.
struct Layer
{
    std::vector<Rgb> rgb = std::vector<Rgb>(size_t(kW) * kH, Rgb{0, 0, 0});
    std::vector<float> alpha = std::vector<float>(size_t(kW) * kH, 0.0f);
    void Put(int x, int y, Rgb c, float a = 1.0f)
    {
        if (x < 0 || y < 0 || x >= kW || y >= kH)
            return;
        const size_t i = size_t(y) * kW + size_t(x);
        rgb[i] = Mix(rgb[i], c, std::clamp(a, 0.0f, 1.0f));
        alpha[i] = std::max(alpha[i], std::clamp(a, 0.0f, 1.0f));
    }
};

// Soft coverage of an ellipse (1 inside, fading over a pixel and a half).
float Ellipse(float x, float y, float cx, float cy, float rx, float ry)
{
    const float d = std::sqrt((x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry));
    return std::clamp((1.0f - d) * std::min(rx, ry) / 1.5f, 0.0f, 1.0f);
}

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool WriteJpeg(const fs::path& path, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> jpeg;
    if (!stbi_write_jpg_to_func(AppendBytes, &jpeg, kW, kH, 3, rgb.data(), 90))
    {
        std::fprintf(stderr, "mkportraits: %s cannot be encoded\n", path.string().c_str());
        return false;
    }
    return WriteToolOutput(path.string(), jpeg);
}

uint8_t Byte(float v) { return uint8_t(std::clamp(int(std::lround(v)), 0, 255)); }

bool WriteColour(const fs::path& path, const Layer& layer)
{
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    for (size_t i = 0; i < layer.rgb.size(); ++i)
    {
        rgb[i * 3] = Byte(layer.rgb[i].r);
        rgb[i * 3 + 1] = Byte(layer.rgb[i].g);
        rgb[i * 3 + 2] = Byte(layer.rgb[i].b);
    }
    return WriteJpeg(path, rgb);
}

bool WriteAlpha(const fs::path& path, const Layer& layer)
{
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    for (size_t i = 0; i < layer.alpha.size(); ++i)
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = Byte(layer.alpha[i] * 255.0f);
    return WriteJpeg(path, rgb);
}

// The shape of a face: its width, its chin and where its eyes sit.
struct FaceShape
{
    float width, jaw, eyeGap, noseLength;
};

FaceShape ShapeOf(bool female, int face)
{
    const float f = float(face);
    if (female)
        return {22.0f - f * 1.5f, 0.78f + f * 0.06f, 9.0f + f, 7.0f};
    return {25.0f - f * 1.5f, 0.9f - f * 0.08f, 10.0f + f * 1.5f, 9.0f + f};
}

constexpr float kHeadX = 64.0f, kHeadY = 70.0f, kHeadRy = 31.0f;

// The head, neck and features in the skin's tone; old faces paler with lines.
Layer PaintFace(bool female, int face, int age, int skin)
{
    Layer l;
    const FaceShape s = ShapeOf(female, face);
    Rgb tone = kSkinTones[skin];
    if (age == 1)
        tone = Mix(tone, Rgb{200, 190, 185}, 0.25f);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // The chin narrows the lower half.
            const float rx = fy > kHeadY ? s.width * (1.0f - (1.0f - s.jaw) * (fy - kHeadY) / kHeadRy) : s.width;
            float a = Ellipse(fx, fy, kHeadX, kHeadY, std::max(rx, 4.0f), kHeadRy);
            // The neck.
            if (fy > kHeadY + 18.0f && fy < 130.0f && std::fabs(fx - kHeadX) < s.width * 0.45f)
                a = std::max(a, 1.0f);
            if (a <= 0.0f)
                continue;
            const float shade = 1.0f - 0.18f * std::clamp((fx - kHeadX) / s.width, 0.0f, 1.0f);
            l.Put(x, y, Scale(tone, shade), a);
        }
    // Eyes, brows, nose and mouth.
    const Rgb dark = Scale(tone, 0.35f);
    for (int side : {-1, 1})
    {
        const float ex = kHeadX + float(side) * s.eyeGap, ey = kHeadY - 4.0f;
        for (int y = -3; y <= 3; ++y)
            for (int x = -5; x <= 5; ++x)
            {
                const float e = Ellipse(float(x), float(y), 0.0f, 0.0f, 4.5f, 2.2f);
                if (e > 0.0f)
                {
                    const Rgb eye = x * x < 4 ? Rgb{40, 60, 90} : Rgb{245, 240, 235};
                    l.Put(int(ex) + x, int(ey) + y, eye, e);
                }
            }
        for (int x = -5; x <= 5; ++x)
            l.Put(int(ex) + x, int(ey) - 6 - (x * x) / 12, dark);
    }
    for (int y = 0; y < int(s.noseLength); ++y)
        l.Put(int(kHeadX) + 1, int(kHeadY) + y, Scale(tone, 0.75f));
    const float my = kHeadY + s.noseLength + 8.0f;
    for (int x = -7; x <= 7; ++x)
        l.Put(int(kHeadX) + x, int(my) - (x * x) / 20, female ? Rgb{170, 60, 70} : Scale(tone, 0.55f));
    if (age == 1)
        for (int x = -9; x <= 9; ++x)
        {
            l.Put(int(kHeadX) + x, int(kHeadY) - 18, Scale(tone, 0.7f), 0.8f);
            l.Put(int(kHeadX) + x, int(kHeadY) - 14, Scale(tone, 0.7f), 0.6f);
        }
    return l;
}

// The shoulders and the garment of a clothes number; a woman's hair is
// painted with it (long hair falling to the shoulders, the face left free).
Layer PaintClothes(bool female, int face, int clothes, int hairColour)
{
    Layer l;
    const FaceShape s = ShapeOf(female, face);
    const Rgb cloth = kClothTones[clothes % kClothes];
    const Rgb trim = Mix(cloth, Rgb{230, 200, 120}, 0.6f);
    for (int y = 112; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float a = Ellipse(fx, fy, kHeadX, 170.0f, 62.0f, 56.0f);
            if (a <= 0.0f)
                continue;
            // The collar opens round the neck; stripes tell the garments apart.
            const bool collar = std::fabs(fx - kHeadX) < s.width * 0.5f + (fy - 112.0f) * 0.25f && fy < 124.0f;
            if (collar)
                continue;
            const bool stripe = (clothes % 3 == 1 && int(fx) % 12 < 3) || (clothes % 3 == 2 && int(fy) % 10 < 2);
            const float fold = 0.85f + 0.15f * std::sin(fx * 0.3f);
            l.Put(x, y, stripe ? trim : Scale(cloth, fold), a);
        }
    for (int x = -int(s.width); x <= int(s.width); ++x)
        l.Put(int(kHeadX) + x, 122 + std::abs(x) / 4, trim);
    if (female && hairColour >= 0)
    {
        const Rgb hair = kHairTones[hairColour];
        for (int y = 30; y < 132; ++y)
            for (int x = 0; x < kW; ++x)
            {
                const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                float a = Ellipse(fx, fy, kHeadX, kHeadY + 10.0f, s.width + 9.0f, kHeadRy + 28.0f);
                // The face stays free below the hairline.
                const float face = Ellipse(fx, fy, kHeadX, kHeadY + 6.0f, s.width - 1.0f, kHeadRy - 2.0f);
                if (face > 0.5f && fy > kHeadY - 16.0f)
                    a = 0.0f;
                if (fy > kHeadY + 4.0f && std::fabs(fx - kHeadX) < s.width)
                    a = 0.0f;
                if (a <= 0.0f)
                    continue;
                const float strand = 0.8f + 0.2f * std::sin(fx * 0.9f + fy * 0.1f);
                l.Put(x, y, Scale(hair, strand), a);
            }
    }
    return l;
}

// A man's hair: 1 short, 2 long to the shoulders, 3 short with a beard.
Layer PaintHair(int face, int style, int colour)
{
    Layer l;
    const FaceShape s = ShapeOf(false, face);
    const Rgb hair = kHairTones[colour];
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            float a = 0.0f;
            // The crown above the brow.
            if (fy < kHeadY - 12.0f)
                a = Ellipse(fx, fy, kHeadX, kHeadY - 6.0f, s.width + 3.0f, kHeadRy + 3.0f);
            if (style == 2 && fy >= kHeadY - 12.0f && fy < 118.0f && std::fabs(fx - kHeadX) > s.width - 3.0f)
                a = std::max(a, Ellipse(fx, fy, kHeadX, kHeadY + 10.0f, s.width + 10.0f, kHeadRy + 26.0f));
            if (style == 3 && fy > kHeadY + 12.0f)
            {
                const float beard = Ellipse(fx, fy, kHeadX, kHeadY + 20.0f, s.width * 0.9f, kHeadRy * 0.55f);
                const float mouthY = kHeadY + s.noseLength + 8.0f;
                const bool mouth = std::fabs(fy - mouthY) < 2.0f && std::fabs(fx - kHeadX) < 6.0f;
                a = std::max(a, mouth ? 0.0f : beard);
            }
            if (a <= 0.0f)
                continue;
            const float strand = 0.75f + 0.25f * std::sin(fx * 1.1f + fy * 0.2f);
            l.Put(x, y, Scale(hair, strand), a);
        }
    return l;
}

bool PaintBackground(const fs::path& folder)
{
    Layer solid;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const float t = float(y) / float(kH);
            const float grain = 6.0f * std::sin(float(x) * 0.13f + float(y) * 0.05f);
            solid.Put(x, y, Rgb{150 - 60 * t + grain, 130 - 55 * t + grain, 100 - 45 * t + grain});
        }
    // The overlay: a frame round the picture and a banner with a swallowtail
    // behind the head in its alpha, which the house colour fills.
    std::vector<uint32_t> argb(size_t(kW) * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const int edge = std::min({x, y, kW - 1 - x, kH - 1 - y});
            const float dx = std::fabs(float(x) + 0.5f - 64.0f);
            const bool banner = dx < 34.0f && float(y) < 118.0f - (34.0f - dx) * 0.6f;
            const uint32_t a = edge < 5 ? 255u : banner ? 120u : 0u;
            // Drawn opaque as colour + alpha x tint: the colour is the solid
            // background faded where the house colour comes in.
            const Rgb under = Scale(solid.rgb[size_t(y) * kW + size_t(x)], 1.0f - float(a) / 255.0f);
            argb[size_t(y) * kW + size_t(x)] =
                a << 24 | uint32_t(Byte(under.r)) << 16 | uint32_t(Byte(under.g)) << 8 | Byte(under.b);
        }
    gltf_build::Builder b;
    b.AddTexture("Portrait_BKG.png", argb, kW, kH);
    return WriteColour(folder / "Portrait_BKG_Solid.jpg", solid) &&
           WriteToolOutput((folder / "Portrait_BKG.gr2").string(), b.Glb());
}

// Parchment inside a frame of grey stone blocks (20 x 10, running bond).
bool PaintSheet(const fs::path& path)
{
    constexpr int kSheetW = 600, kSheetH = 132, kFrame = 10;
    const std::vector<uint8_t> bmp = Rgb24BmpBytes(kSheetW, kSheetH, [](int x, int y, uint8_t* rgb) {
        Rgb c;
        if (x < kFrame || y < kFrame || x >= kSheetW - kFrame || y >= kSheetH - kFrame)
        {
            const int row = y / 10;
            const int bx = (x + (row % 2) * 10) % 20, by = y % 10;
            const float n = 0.5f + 0.5f * std::sin(float(x) * 0.7f + float(y) * 1.3f);
            const float v = (bx < 1 || by < 1) ? 56.0f : 100.0f + 40.0f * n;
            c = {v, v * 0.97f, v * 0.92f};
        }
        else
        {
            const float stain = 0.5f + 0.5f * std::sin(float(x) * 0.031f + std::sin(float(y) * 0.05f) * 2.0f);
            const float fibre = 0.5f + 0.5f * std::sin(float(y) * 0.9f + float(x) * 0.02f);
            c = Mix(Rgb{237, 214, 163}, Rgb{199, 161, 102}, stain * 0.5f);
            c = Mix(c, Rgb{178, 143, 92}, fibre * 0.15f);
            const int d = std::min({x - kFrame, y - kFrame, kSheetW - kFrame - 1 - x, kSheetH - kFrame - 1 - y});
            c = Mix(c, Rgb{90, 56, 26}, std::clamp(1.0f - float(d) / 10.0f, 0.0f, 1.0f) * 0.5f);
        }
        rgb[0] = Byte(c.r), rgb[1] = Byte(c.g), rgb[2] = Byte(c.b);
    });
    return WriteToolOutput(path.string(), bmp);
}

std::string FolderName(bool female, int face)
{
    char name[24];
    std::snprintf(name, sizeof name, "%s%02d", female ? "F" : "M", face + 1);
    return name;
}

std::string ClothesName(int clothes)
{
    char name[24];
    std::snprintf(name, sizeof name, "Clothes%02d", clothes + 1);
    return name;
}

bool PaintFaceFolder(const fs::path& root, bool female, int face)
{
    const std::string folderName = FolderName(female, face);
    const fs::path folder = root / ("Portrait_" + folderName);
    fs::create_directories(folder);
    const std::string base = "Portrait_" + folderName;
    bool ok = true;
    for (int skin = 0; skin < 3; ++skin)
        for (int age = 0; age < (female ? 1 : 2); ++age)
        {
            const Layer l = PaintFace(female, face, age, skin);
            const std::string name = female ? base + "_" + kSkins[skin] : base + "_" + kAges[age] + "_" + kSkins[skin];
            ok = ok && WriteColour(folder / (name + ".jpg"), l);
            if (skin == 0 && age == 0)
                ok = ok && WriteAlpha(folder / (base + "_alpha.jpg"), l);
        }
    for (int clothes = 0; clothes < kClothes; ++clothes)
    {
        const std::string garment = ClothesName(clothes);
        if (female)
        {
            for (int colour = 0; colour < 5; ++colour)
            {
                if (colour == 3)
                    continue;  // a woman's hair is never grey
                const Layer l = PaintClothes(true, face, clothes, colour);
                ok = ok && WriteColour(folder / (base + "_" + kHairColours[colour] + "_" + garment + ".jpg"), l);
            }
            // One alpha serves every hair colour: the black-haired dress's.
            ok = ok && WriteAlpha(folder / (base + "_" + garment + "_alpha.jpg"), PaintClothes(true, face, clothes, 4));
        }
        else
        {
            const Layer l = PaintClothes(false, face, clothes, -1);
            ok = ok && WriteColour(folder / (base + "_" + garment + ".jpg"), l) &&
                 WriteAlpha(folder / (base + "_" + garment + "_alpha.jpg"), l);
        }
    }
    if (!female)
        for (int style = 1; style <= 3; ++style)
        {
            const std::string hair = "Hair" + std::to_string(style);
            for (int colour = 0; colour < 5; ++colour)
            {
                const Layer l = PaintHair(face, style, colour);
                ok = ok && WriteColour(folder / (base + "_" + hair + "_" + kHairColours[colour] + ".jpg"), l);
                if (colour == 0)
                    ok = ok && WriteAlpha(folder / (base + "_" + hair + "_alpha.jpg"), l);
            }
        }
    return ok;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkportraits <folder>\n");
        return 2;
    }
    const fs::path root = fs::path(argv[1]) / "Graphics" / "Interface" / "NoblePortraits";
    const fs::path background = root / "Portrait_BKG";
    fs::create_directories(background);
    fs::create_directories(fs::path(argv[1]) / "Interface");
    bool ok = PaintBackground(background) && PaintSheet(fs::path(argv[1]) / "Interface" / "portrait_sheet.bmp");
    for (int face = 0; face < kMaleFaces; ++face)
        ok = ok && PaintFaceFolder(root, false, face);
    for (int face = 0; face < kFemaleFaces; ++face)
        ok = ok && PaintFaceFolder(root, true, face);
    return ok ? 0 : 1;
}
