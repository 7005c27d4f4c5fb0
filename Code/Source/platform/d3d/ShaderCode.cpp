/*
 * Turns Direct3D 8 shader assembly into token streams, checks token streams and vertex
 * declarations, and writes checked programs out as GLSL 1.20 source. Text passes through
 * AssembleShaderText to tokens, ReadShaderTokens decodes tokens into a ShaderProgram, and
 * VertexShaderGlsl or PixelShaderGlsl wraps the translated body in declarations and fixed output
 * code. The assembler and the reader share one instruction table and one set of register limits,
 * so both accept the same opcodes and register numbers. The GLSL writers check nothing themselves
 * and count on a program that ReadShaderTokens accepted.
 */
#include "platform/d3d/ShaderCode.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace platform::d3d {

namespace {

// One row of the instruction table. The assembler looks rows up by name and the token reader by
// opcode, so both must be unique within the table.
struct OpInfo {
    const char* name;
    DWORD opcode;
    // Operands after the destination; -1 marks an instruction with no operands at all, not even a
    // destination. For def it counts the four numbers.
    int sources;
    // The two flags say which program kinds may use the instruction; both the assembler and the
    // token reader refuse it elsewhere.
    bool vertex;
    bool pixel;
};

constexpr OpInfo kOps[] = {
    {"nop", kOpNop, -1, true, true},  {"mov", kOpMov, 1, true, true},   {"add", kOpAdd, 2, true, true},
    {"sub", kOpSub, 2, true, true},   {"mad", kOpMad, 3, true, true},   {"mul", kOpMul, 2, true, true},
    {"rcp", kOpRcp, 1, true, false},  {"rsq", kOpRsq, 1, true, false},  {"dp3", kOpDp3, 2, true, true},
    {"dp4", kOpDp4, 2, true, false},  {"min", kOpMin, 2, true, false},  {"max", kOpMax, 2, true, false},
    {"slt", kOpSlt, 2, true, false},  {"sge", kOpSge, 2, true, false},  {"exp", kOpExp, 1, true, false},
    {"log", kOpLog, 1, true, false},  {"lit", kOpLit, 1, true, false},  {"dst", kOpDst, 2, true, false},
    {"lrp", kOpLrp, 3, false, true},  {"frc", kOpFrc, 1, true, false},  {"m4x4", kOpM4x4, 2, true, false},
    {"m4x3", kOpM4x3, 2, true, false}, {"m3x4", kOpM3x4, 2, true, false}, {"m3x3", kOpM3x3, 2, true, false},
    {"m3x2", kOpM3x2, 2, true, false}, {"texcoord", kOpTexCoord, 0, false, true},
    {"texkill", kOpTexKill, 0, false, true}, {"tex", kOpTex, 0, false, true},
    {"expp", kOpExpp, 1, true, false}, {"logp", kOpLogp, 1, true, false}, {"cnd", kOpCnd, 3, false, true},
    {"def", kOpDef, 4, false, true},
};

// Expects the bare opcode, so callers mask off the flag bits first. Null means the opcode is not
// in the table.
const OpInfo* FindOp(DWORD opcode)
{
    for (const OpInfo& op : kOps)
        if (op.opcode == opcode)
            return &op;
    return nullptr;
}

// Highest register number of each type, for vertex and pixel programs.
int RegisterLimit(bool pixel, int type)
{
    // A limit of -1 means the program kind has no such register type: since indices are never
    // negative there, every index is above it and is refused. The same type number stands for a0
    // in vertex programs (limit 0) and t0 to t3 in pixel programs (limit 3). These limits must
    // agree with the array sizes and variables that the GLSL writers declare.
    switch (type) {
    case kRegTemp: return pixel ? 1 : 11;
    case kRegInput: return pixel ? 1 : 15;
    case kRegConst: return pixel ? 7 : 95;
    case kRegAddress: return pixel ? 3 : 0;
    case kRegRasterOut: return pixel ? -1 : 2;
    case kRegColorOut: return pixel ? -1 : 1;
    case kRegTexCoordOut: return pixel ? -1 : 7;
    default: return -1;
    }
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ParseInt(std::string_view s, int& value)
{
    // At most four characters are taken, so the number can't overflow an int. A minus sign still
    // parses, which is why ParseRegister also tests for a negative index.
    if (s.empty() || s.size() > 4)
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& value)
{
    if (s.empty() || s.size() > 32)
        return false;
    // A string_view need not end in a zero byte, but strtof needs one, hence the bounded copy.
    // Comparing end with the full length refuses trailing characters, so "1.0x" fails.
    char buffer[40];
    std::memcpy(buffer, s.data(), s.size());
    buffer[s.size()] = 0;
    char* end = nullptr;
    value = std::strtof(buffer, &end);
    return end == buffer + s.size();
}

DWORD FloatToken(float f)
{
    // Copies the bits instead of converting the value: 1.0 becomes 0x3F800000.
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// Register name: type and number; c[...] with a0.x relative addressing.
bool ParseRegister(std::string_view text, bool pixel, ShaderParam& p, std::string& error)
{
    std::string s = Lower(text);
    // Matches a prefix followed by nothing but a number, and changes p only on success, so that
    // failed attempts can be chained with ||.
    auto numbered = [&](std::string_view prefix, int type) {
        if (s.rfind(prefix, 0) != 0)
            return false;
        int n;
        if (!ParseInt(std::string_view(s).substr(prefix.size()), n))
            return false;
        p.type = type, p.index = n;
        return true;
    };
    bool ok = false;
    if (s == "opos")
        p.type = kRegRasterOut, p.index = 0, ok = !pixel;
    else if (s == "ofog")
        p.type = kRegRasterOut, p.index = 1, ok = !pixel;
    else if (s == "opts")
        p.type = kRegRasterOut, p.index = 2, ok = !pixel;
    else if (s.size() > 2 && s[0] == 'c' && s[1] == '[' && s.back() == ']') {
        // Blanks inside the brackets are dropped first, so "c[a0.x + 5]" and "c[a0.x+5]" both
        // become "a0.x+5", giving a relative parameter with index 5. "c[a0.x]" gives index 0, and
        // "c[5]" is the same as c5.
        std::string inner;
        for (char c : s.substr(2, s.size() - 3))
            if (c != ' ' && c != '\t')
                inner += c;
        p.type = kRegConst;
        p.index = 0;
        if (inner.rfind("a0.x", 0) == 0) {
            p.relative = true;
            inner = inner.substr(4);
            if (!inner.empty() && inner[0] == '+')
                inner = inner.substr(1);
            ok = inner.empty() || ParseInt(inner, p.index);
        } else {
            ok = ParseInt(inner, p.index);
        }
        // Pixel programs have no address register, so relative constants are refused there.
        ok = ok && !(pixel && p.relative);
    } else if (!pixel && (numbered("od", kRegColorOut) || numbered("ot", kRegTexCoordOut) ||
                          numbered("a", kRegAddress))) {
        ok = true;
    } else if (numbered("r", kRegTemp) || numbered("v", kRegInput) || numbered("c", kRegConst) ||
               (pixel && numbered("t", kRegAddress))) {
        ok = true;
    }
    // The one range check for every spelling above. c95 passes in a vertex program and c96 does
    // not; in a pixel program the last constant is c7. For a relative constant this limits only
    // the fixed part, as a0 is not known until the shader runs.
    if (!ok || p.index < 0 || p.index > RegisterLimit(pixel, p.type)) {
        error = "unknown register '" + std::string(text) + "'";
        return false;
    }
    return true;
}

int ComponentIndex(char c)
{
    // Colour and position letters are interchangeable, so .rgb and .xyz mean the same. The -1 for
    // other letters is relied on by both callers to refuse them.
    switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

// Fills in the register and the write mask only. Saturate and shift, which the caller has already
// taken from the instruction name, are left alone, and so is the mask when the text has none.
bool ParseDestination(std::string_view text, bool pixel, ShaderParam& p, std::string& error)
{
    // In "c[a0.x+1].xy" the first dot belongs to a0.x, so the search starts again after the
    // bracket.
    size_t dot = text.find('.');
    if (text.find(']') != std::string_view::npos && dot < text.find(']'))
        dot = text.find('.', text.find(']'));
    if (!ParseRegister(text.substr(0, dot), pixel, p, error))
        return false;
    // Constants are refused here because only def sets them, and def calls ParseRegister directly.
    if (p.relative || p.type == kRegInput || (p.type == kRegConst)) {
        error = "'" + std::string(text) + "' cannot be written";
        return false;
    }
    if (dot == std::string_view::npos)
        return true;
    p.mask = 0;
    // Components must rise strictly: .xz gives mask 1 | 4 = 5, while .zx and .xx are refused.
    // Starting from -1 makes the same comparison catch an unknown letter, whose index is also -1,
    // before it reaches the shift.
    int last = -1;
    for (char c : Lower(text.substr(dot + 1))) {
        int i = ComponentIndex(c);
        if (i <= last) {
            error = "bad write mask in '" + std::string(text) + "'";
            return false;
        }
        p.mask |= 1 << i;
        last = i;
    }
    if (p.mask == 0) {
        error = "bad write mask in '" + std::string(text) + "'";
        return false;
    }
    return true;
}

// Splits a source into an optional leading "-" or "1-", a register, a swizzle and a modifier
// suffix, then folds the sign and the suffix into a single modifier code.
bool ParseSource(std::string_view text, bool pixel, ShaderParam& p, std::string& error)
{
    std::string s(text);
    bool negate = false, complement = false;
    if (s.rfind("1-", 0) == 0 || s.rfind("1 -", 0) == 0) {
        complement = true;
        s = s.substr(s.find('-') + 1);
        while (!s.empty() && s[0] == ' ')
            s.erase(0, 1);
    } else if (!s.empty() && s[0] == '-') {
        negate = true;
        s.erase(0, 1);
    }
    int modifier = complement ? kSrcComplement : negate ? kSrcNegate : kSrcNone;
    std::string lower = Lower(s);
    // Searching from the closing bracket skips the dot in a0.x. The searches give npos when
    // nothing is found, and taking the smaller of the two then leaves the register name up to
    // whichever comes first.
    size_t close = lower.find(']');
    size_t dot = lower.find('.', close == std::string::npos ? 0 : close);
    size_t under = lower.find('_', close == std::string::npos ? 0 : close);
    size_t nameEnd = std::min(dot, under);
    std::string swizzle, suffix;
    // The suffix may stand on either side of the swizzle: "r0_bx2.x" and "r0.x_bx2" both give
    // suffix "_bx2" and swizzle "x".
    if (under != std::string::npos) {
        suffix = lower.substr(under);
        if (dot != std::string::npos && dot > under) {
            swizzle = lower.substr(dot + 1);
            suffix = lower.substr(under, dot - under);
        } else if (dot != std::string::npos) {
            swizzle = lower.substr(dot + 1, under - dot - 1);
        }
    } else if (dot != std::string::npos) {
        swizzle = lower.substr(dot + 1);
    }
    if (!ParseRegister(std::string_view(s).substr(0, nameEnd), pixel, p, error))
        return false;
    // Output registers are write-only, and a0 can be used only inside c[...]. In pixel programs
    // the same type means a texture register, which may be read.
    if (p.type == kRegRasterOut || p.type == kRegColorOut || p.type == kRegTexCoordOut ||
        (!pixel && p.type == kRegAddress)) {
        error = "'" + std::string(text) + "' cannot be read";
        return false;
    }
    if (!suffix.empty()) {
        // A parameter holds one modifier code and there is none for a complement combined with a
        // suffix. Negation does have combined codes, so "-r0_bias" is accepted.
        if (complement) {
            error = "bad source modifier in '" + std::string(text) + "'";
            return false;
        }
        if (suffix == "_bias")
            modifier = negate ? kSrcBiasNegate : kSrcBias;
        else if (suffix == "_bx2")
            modifier = negate ? kSrcSignNegate : kSrcSign;
        else if (suffix == "_x2")
            modifier = negate ? kSrcX2Negate : kSrcX2;
        else {
            error = "bad source modifier in '" + std::string(text) + "'";
            return false;
        }
        if (!pixel) {
            error = "source modifier in a vertex shader: '" + std::string(text) + "'";
            return false;
        }
    }
    p.modifier = modifier;
    // Testing dot as well catches a name that ends in a bare dot, such as "r0.", which would
    // otherwise pass as having no swizzle.
    if (!swizzle.empty() || dot != std::string::npos) {
        if (swizzle.empty() || swizzle.size() > 4) {
            error = "bad swizzle in '" + std::string(text) + "'";
            return false;
        }
        int comps[4];
        // A short swizzle repeats its last letter: .xy becomes x, y, y, y and .x becomes x four
        // times. The translator's scalar sources depend on that repetition.
        for (size_t i = 0; i < 4; ++i) {
            int c = ComponentIndex(swizzle[std::min(i, swizzle.size() - 1)]);
            if (c < 0) {
                error = "bad swizzle in '" + std::string(text) + "'";
                return false;
            }
            comps[i] = c;
        }
        // Two bits per component, x lowest. The identity .xyzw gives 0 + 4 + 32 + 192 = 0xE4, the
        // value SourceExpr tests for.
        p.swizzle = comps[0] | comps[1] << 2 | comps[2] << 4 | comps[3] << 6;
    }
    return true;
}

DWORD ParamToken(const ShaderParam& p, bool dst)
{
    // Bit 31 marks a parameter token, which ReadShaderTokens demands here and forbids on
    // instructions. The register number takes bits 0 to 10 and the type bits 28 to 30. Bits 16 to
    // 27 differ between destinations and sources, so dst must match how the token is later read.
    DWORD t = 0x80000000u | DWORD(p.index & 0x7FF) | DWORD(p.type & 7) << 28;
    if (p.relative)
        t |= 1u << 13;
    if (dst) {
        t |= DWORD(p.mask & 0xF) << 16;
        if (p.saturate)
            t |= 1u << 20;
        // The shift is kept in four bits as two's complement: -1 (for _d2) is stored as 15, and
        // ReadParam turns it back.
        t |= DWORD(p.shift & 0xF) << 24;
    } else {
        t |= DWORD(p.swizzle & 0xFF) << 16 | DWORD(p.modifier & 0xF) << 24;
    }
    return t;
}

// The inverse of ParamToken. It splits fields without judging them, so the caller still has to
// check the register type, its index and the modifier.
ShaderParam ReadParam(DWORD t, bool dst)
{
    ShaderParam p;
    p.index = int(t & 0x7FF);
    p.type = int((t >> 28) & 7);
    p.relative = (t >> 13) & 1;
    if (dst) {
        p.mask = int((t >> 16) & 0xF);
        p.saturate = (t >> 20) & 1;
        int shift = int((t >> 24) & 0xF);
        // Values 8 to 15 are the negative half of the four-bit range: 15 - 16 = -1, while 1 and 2
        // stay as they are.
        p.shift = shift >= 8 ? shift - 16 : shift;
    } else {
        p.swizzle = int((t >> 16) & 0xFF);
        p.modifier = int((t >> 24) & 0xF);
    }
    return p;
}

// Splits operands at commas outside brackets.
std::vector<std::string> SplitOperands(std::string_view s)
{
    std::vector<std::string> out;
    std::string cur;
    // Tracks bracket nesting, so a comma inside c[...] doesn't end the operand.
    int depth = 0;
    for (char c : s) {
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last operand has no comma after it. Empty text therefore yields one empty string, not an
    // empty list, and the assembler tests operands[0] for that.
    out.push_back(cur);
    for (std::string& o : out) {
        size_t b = o.find_first_not_of(" \t"), e = o.find_last_not_of(" \t");
        o = b == std::string::npos ? std::string() : o.substr(b, e - b + 1);
    }
    return out;
}

}  // namespace

// Works line by line, and the first line with any code must be the version. On success tokens
// holds the version, the instructions and the end token; on failure it is empty and error names
// the line, counted from 1.
bool AssembleShaderText(std::string_view text, std::vector<DWORD>& tokens, std::string& error)
{
    tokens.clear();
    bool haveVersion = false, pixel = false;
    int lineNumber = 0;
    size_t pos = 0;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + ": " + message;
        // Clearing here lets the code below push tokens before an instruction is fully checked, as
        // no partial program reaches the caller.
        tokens.clear();
        return false;
    };
    // The end position is included, so a last line without a newline is still read and empty text
    // gets one pass. Setting pos past the end afterwards stops the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Either comment mark ends the line, whichever comes first; npos is the largest value, so
        // a missing mark loses the comparison.
        size_t comment = std::min(line.find(';'), line.find("//"));
        if (comment != std::string_view::npos)
            line = line.substr(0, comment);
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string_view::npos)
            continue;
        line = line.substr(b, line.find_last_not_of(" \t\r") - b + 1);
        bool coissue = false;
        if (line[0] == '+') {
            coissue = true;
            line = line.substr(1);
            // The min covers a line holding only "+", where the search gives npos and substr would
            // throw.
            line = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
        }
        size_t nameEnd = line.find_first_of(" \t");
        std::string name = Lower(line.substr(0, nameEnd));
        std::string_view rest = nameEnd == std::string_view::npos ? std::string_view() : line.substr(nameEnd);
        if (!haveVersion) {
            if (name == "vs.1.0" || name == "vs.1.1")
                pixel = false;
            else if (name == "ps.1.0" || name == "ps.1.1")
                pixel = true;
            else
                return fail("expected vs.1.1 or ps.1.1, found '" + name + "'");
            if (!rest.empty() && rest.find_first_not_of(" \t") != std::string_view::npos)
                return fail("text after the version");
            // Versions 1.0 and 1.1 of a kind are stored as the same token, so the difference is
            // lost after assembly.
            tokens.push_back(pixel ? kPixelShaderVersion11 : kVertexShaderVersion11);
            haveVersion = true;
            continue;
        }
        // The longest instruction is def with six tokens: opcode, register and four numbers.
        // Asking for eight also keeps room for the end token, which is added after the loop
        // without a check of its own.
        if (tokens.size() + 8 > kMaxShaderTokens)
            return fail("program too long");
        // Instruction modifiers: _x2, _x4, _d2, _sat.
        ShaderParam dst;
        std::string base = name;
        size_t under = name.find('_');
        if (under != std::string::npos) {
            base = name.substr(0, under);
            std::string mods = name.substr(under);
            // Peels off one modifier per pass, searching from position 1 to step over its own
            // underscore: "_x2_sat" gives "_x2", then "_sat". A later scale replaces an earlier
            // one.
            while (!mods.empty()) {
                size_t next = mods.find('_', 1);
                std::string mod = mods.substr(0, next);
                mods = next == std::string::npos ? std::string() : mods.substr(next);
                if (mod == "_sat")
                    dst.saturate = true;
                else if (mod == "_x2")
                    dst.shift = 1;
                else if (mod == "_x4")
                    dst.shift = 2;
                else if (mod == "_d2")
                    dst.shift = -1;
                else
                    return fail("unknown instruction modifier '" + mod + "'");
            }
            if (!pixel)
                return fail("instruction modifier in a vertex shader");
        }
        const OpInfo* op = nullptr;
        for (const OpInfo& o : kOps)
            if (base == o.name)
                op = &o;
        if (!op || !(pixel ? op->pixel : op->vertex))
            return fail("unknown instruction '" + name + "'");
        if (coissue && !pixel)
            return fail("co-issue in a vertex shader");
        // Bit 30 marks an instruction paired with the one before it; ReadShaderTokens reads it
        // back from there.
        DWORD opToken = op->opcode | (coissue ? 1u << 30 : 0u);
        if (op->sources < 0) {
            if (!rest.empty() && rest.find_first_not_of(" \t") != std::string_view::npos)
                return fail("nop takes no operands");
            tokens.push_back(opToken);
            continue;
        }
        std::vector<std::string> operands = SplitOperands(rest);
        // The extra one is the destination: mad needs four operands, tex just one, and def five,
        // its register and four numbers.
        if (operands.size() != size_t(op->sources) + 1 || operands[0].empty())
            return fail(std::string(op->name) + " takes " + std::to_string(op->sources + 1) + " operands");
        std::string message;
        // Handled apart because what follows the register is raw float bits, not parameter tokens,
        // and because ParseDestination would refuse a constant.
        if (op->opcode == kOpDef) {
            if (!ParseRegister(operands[0], pixel, dst, message) || dst.type != kRegConst || dst.relative)
                return fail("def needs a constant register");
            tokens.push_back(opToken);
            tokens.push_back(ParamToken(dst, true));
            for (int i = 1; i <= 4; ++i) {
                float f;
                if (!ParseFloat(operands[size_t(i)], f))
                    return fail("bad number '" + operands[size_t(i)] + "'");
                tokens.push_back(FloatToken(f));
            }
            continue;
        }
        if (!ParseDestination(operands[0], pixel, dst, message))
            return fail(message);
        tokens.push_back(opToken);
        // In pixel programs kRegAddress stands for the t registers. The register number also
        // selects the sampler and the coordinate set in the translation, so no other type would
        // make sense.
        if ((op->opcode == kOpTex || op->opcode == kOpTexCoord || op->opcode == kOpTexKill) &&
            dst.type != kRegAddress)
            return fail(std::string(op->name) + " needs a texture register");
        if (pixel && dst.type != kRegTemp && dst.type != kRegAddress)
            return fail("'" + operands[0] + "' cannot be written");
        // The mask must be exactly x, since relative addressing reads only that component.
        if (!pixel && dst.type == kRegAddress && (op->opcode != kOpMov || dst.mask != 1))
            return fail("a0 is written only by mov a0.x");
        tokens.push_back(ParamToken(dst, true));
        for (int i = 1; i <= op->sources; ++i) {
            ShaderParam src;
            if (!ParseSource(operands[size_t(i)], pixel, src, message))
                return fail(message);
            tokens.push_back(ParamToken(src, false));
        }
    }
    if (!haveVersion)
        return fail("no version");
    tokens.push_back(kShaderEndToken);
    return true;
}

// Returns the count including the end token, or 0 when the pointer is null or no end token lies
// within maxTokens. A caller can tell the two cases apart only by checking the pointer itself.
size_t ShaderTokenLength(const DWORD* tokens, size_t maxTokens)
{
    if (!tokens)
        return 0;
    for (size_t i = 0; i < maxTokens; ++i)
        if (tokens[i] == kShaderEndToken)
            return i + 1;
    return 0;
}

// Decodes tokens that may come from elsewhere than the assembler, so it repeats the register and
// operand checks in token form. On failure program may hold the instructions read so far and
// should not be used.
bool ReadShaderTokens(const DWORD* tokens, size_t maxTokens, ShaderProgram& program, std::string& error)
{
    program = {};
    // From here on length bounds all reads. The smallest accepted program is two tokens, a version
    // and the end token, and it yields no instructions.
    size_t length = ShaderTokenLength(tokens, std::min(maxTokens, kMaxShaderTokens));
    if (length < 2) {
        error = "no end token";
        return false;
    }
    if (tokens[0] != kVertexShaderVersion11 && tokens[0] != kPixelShaderVersion11 && tokens[0] != 0xFFFE0100 &&
        tokens[0] != 0xFFFF0100) {
        error = "unknown version token";
        return false;
    }
    program.pixel = (tokens[0] >> 16) == 0xFFFF;
    size_t i = 1;
    // Stops before the last token, which is the end token and not an instruction.
    while (i + 1 < length) {
        DWORD t = tokens[i++];
        const OpInfo* op = FindOp(t & 0xFFFF);
        // The mask comparison holds only when bit 31 is clear, so a stray parameter token isn't
        // taken for an opcode. Apart from the pairing bit, the upper bits are ignored.
        if (!op || (t & 0x8000FFFF) != (t & 0xFFFF) || !(program.pixel ? op->pixel : op->vertex)) {
            error = "unknown instruction token at " + std::to_string(i - 1);
            return false;
        }
        ShaderInstruction ins;
        ins.opcode = op->opcode;
        ins.coissue = (t >> 30) & 1;
        if (op->sources < 0) {
            program.code.push_back(ins);
            continue;
        }
        size_t need = 1 + size_t(op->opcode == kOpDef ? 4 : op->sources);
        // i already points at the first parameter, and all of them must lie before the end token.
        // For version, mov, destination, source, end: length is 5, i is 2 and need is 2, so 4 > 4
        // is false and it passes. Without the source, length is 4 and 4 > 3 refuses it.
        if (i + need > length - 1) {
            error = "instruction runs past the end";
            return false;
        }
        // Common checks for both parameter kinds. RegisterLimit gives -1 for a type the program
        // kind lacks, so the index comparison also refuses wrong types. Relative addressing is
        // allowed only on vertex constants.
        auto param = [&](DWORD token, bool dst, ShaderParam& p) {
            if (!(token & 0x80000000u))
                return false;
            p = ReadParam(token, dst);
            return p.index <= RegisterLimit(program.pixel, p.type) && !(p.relative && p.type != kRegConst) &&
                   (!p.relative || !program.pixel);
        };
        // The first test fills ins.dst, so it must stay ahead of the others. The middle comparison
        // works both ways: def must name a constant and no other instruction may.
        if (!param(tokens[i++], true, ins.dst) || ins.dst.type == kRegInput ||
            (ins.dst.type == kRegConst) != (op->opcode == kOpDef) || ins.dst.relative) {
            error = "bad destination at " + std::to_string(i - 1);
            return false;
        }
        if (op->opcode == kOpDef) {
            for (float& v : ins.values)
                std::memcpy(&v, &tokens[i++], 4);
        } else {
            ins.sourceCount = op->sources;
            for (int s = 0; s < op->sources; ++s) {
                // Types numbered from kRegRasterOut up are outputs and can't be read. With vertex
                // a0 refused too, SourceExpr reaches its default branch, which writes a t
                // register, only for pixel programs.
                if (!param(tokens[i++], false, ins.src[s]) || ins.src[s].type >= kRegRasterOut ||
                    (!program.pixel && ins.src[s].type == kRegAddress) || ins.src[s].modifier > kSrcX2Negate) {
                    error = "bad source at " + std::to_string(i - 1);
                    return false;
                }
            }
        }
        program.code.push_back(ins);
    }
    return true;
}

// Reads a declaration that takes all its data from stream 0. Elements are packed in token order,
// so the running stride is each new element's offset and ends as the size of one vertex.
bool ReadVertexDeclaration(const DWORD* tokens, size_t maxTokens, VertexDeclaration& declaration, std::string& error)
{
    // Bytes per element, indexed by the type field; the type must be range-checked before the
    // lookup.
    static constexpr UINT kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    declaration = {};
    if (!tokens) {
        error = "no declaration";
        return false;
    }
    bool stream = false;
    for (size_t i = 0; i < std::min(maxTokens, kMaxDeclarationTokens); ++i) {
        DWORD t = tokens[i];
        if (t == 0xFFFFFFFFu)
            return stream;
        DWORD kind = t >> 29;
        // The top three bits give the token kind. The stream token must select stream 0 and come
        // before any element; tokens with bit 28 set are refused.
        if (kind == 1 && (t & 0xF) == 0 && !(t & 0x10000000u)) {
            stream = true;
        } else if (kind == 2 && stream && !(t & 0x10000000u)) {
            DWORD type = (t >> 16) & 0xF;
            int reg = int(t & 0x1F);
            if (type > kDeclShort4 || reg > 15) {
                error = "bad declaration register";
                return false;
            }
            // The offset is stored before the stride grows: type 2 (12 bytes) followed by type 4
            // (4 bytes) gives offsets 0 and 12 and a stride of 16.
            declaration.elements.push_back({reg, type, declaration.stride});
            declaration.stride += kSizes[type];
        } else {
            error = "unsupported declaration token";
            return false;
        }
    }
    error = "declaration has no end";
    return false;
}

// GLSL translation.
namespace {

const char kComp[] = "xyzw";

// Builds the GLSL expression for one source, always a vec4. Modified forms come back in
// parentheses because Translate pastes them next to other operators without adding its own.
std::string SourceExpr(const ShaderParam& p, bool pixel)
{
    std::string r;
    switch (p.type) {
    case kRegTemp: r = "r" + std::to_string(p.index); break;
    case kRegInput:
        r = pixel ? (p.index == 0 ? "gl_Color" : "gl_SecondaryColor") : "v" + std::to_string(p.index);
        break;
    case kRegConst:
        // Pixel constants are read from the local array k, not from the uniform, so that values
        // set by def are seen.
        if (pixel)
            r = "k[" + std::to_string(p.index) + "]";
        else if (p.relative)
            r = "c[clamp(int(a0.x) + " + std::to_string(p.index) + ", 0, 95)]";
        else
            r = "c[" + std::to_string(p.index) + "]";
        break;
    default: r = "t" + std::to_string(p.index); break;
    }
    // 0xE4 is the identity order and needs no suffix. Otherwise the two-bit fields are read from
    // the lowest up: 0x54 gives .xyyy.
    if ((p.swizzle & 0xFF) != 0xE4) {
        r += '.';
        for (int i = 0; i < 4; ++i)
            r += kComp[(p.swizzle >> (2 * i)) & 3];
    }
    switch (p.modifier) {
    case kSrcNegate: return "(-" + r + ")";
    case kSrcBias: return "(" + r + " - vec4(0.5))";
    // The negated forms are multiplied out: -(r - 0.5) is 0.5 - r, and -(2r - 1) below is 1 - 2r.
    case kSrcBiasNegate: return "(vec4(0.5) - " + r + ")";
    case kSrcSign: return "(2.0 * " + r + " - vec4(1.0))";
    case kSrcSignNegate: return "(vec4(1.0) - 2.0 * " + r + ")";
    case kSrcComplement: return "(vec4(1.0) - " + r + ")";
    case kSrcX2: return "(2.0 * " + r + ")";
    case kSrcX2Negate: return "(-2.0 * " + r + ")";
    default: return r;
    }
}

std::string DestName(const ShaderParam& p)
{
    switch (p.type) {
    case kRegTemp: return "r" + std::to_string(p.index);
    case kRegAddress: return p.index == 0 ? "a0" : "a0";
    case kRegRasterOut: return p.index == 0 ? "oPos" : p.index == 1 ? "oFog" : "oPts";
    case kRegColorOut: return "oD" + std::to_string(p.index);
    case kRegTexCoordOut: return "oT[" + std::to_string(p.index) + "]";
    default: return "r0";
    }
}

std::string MaskText(int mask)
{
    // Letters come out in x, y, z, w order: mask 5 gives "xz".
    std::string m;
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            m += kComp[i];
    return m;
}

// Writes one GLSL statement per instruction, in program order, using names that the two callers
// below declare. Each case builds a full vec4 expression; the scale, the clamp and the write mask
// are then applied in one place.
std::string Translate(const ShaderProgram& program)
{
    const bool pixel = program.pixel;
    std::string body;
    for (const ShaderInstruction& ins : program.code) {
        if (ins.opcode == kOpNop)
            continue;
        if (ins.opcode == kOpDef) {
            char line[200];
            // Nine significant digits are enough to bring a float back unchanged. A whole number
            // prints without a decimal point, which the vec4 constructor accepts.
            std::snprintf(line, sizeof line, "  k[%d] = vec4(%.9g, %.9g, %.9g, %.9g);\n", ins.dst.index,
                          double(ins.values[0]), double(ins.values[1]), double(ins.values[2]), double(ins.values[3]));
            body += line;
            continue;
        }
        std::string s[3];
        for (int i = 0; i < ins.sourceCount; ++i)
            s[i] = SourceExpr(ins.src[i], pixel);
        // Taking .w works for r0.x because its swizzle is xxxx; a source with no swizzle supplies
        // its own w.
        auto scalar = [&](int i) {
            // A scalar source is its swizzle's w (a replicated component).
            return "(" + s[i] + ").w";
        };
        // Matrix instructions name only their first row; the others follow in the next registers,
        // so c4 stands for c4, c5, c6 and c7 in m4x4.
        auto row = [&](int k) {
            ShaderParam p = ins.src[1];
            p.index += k;
            return SourceExpr(p, pixel);
        };
        std::string e;
        const std::string t = "t" + std::to_string(ins.dst.index);
        const std::string tc = "gl_TexCoord[" + std::to_string(ins.dst.index) + "]";
        switch (ins.opcode) {
        case kOpMov: e = s[0]; break;
        case kOpAdd: e = s[0] + " + " + s[1]; break;
        case kOpSub: e = s[0] + " - " + s[1]; break;
        case kOpMul: e = s[0] + " * " + s[1]; break;
        case kOpMad: e = s[0] + " * " + s[1] + " + " + s[2]; break;
        case kOpRcp: e = "vec4(Rcp(" + scalar(0) + "))"; break;
        // The abs keeps sqrt defined for negative input, and Rcp turns a zero into a large finite
        // number.
        case kOpRsq: e = "vec4(Rcp(sqrt(abs(" + scalar(0) + "))))"; break;
        case kOpDp3: e = "vec4(dot((" + s[0] + ").xyz, (" + s[1] + ").xyz))"; break;
        case kOpDp4: e = "vec4(dot(" + s[0] + ", " + s[1] + "))"; break;
        case kOpMin: e = "min(" + s[0] + ", " + s[1] + ")"; break;
        case kOpMax: e = "max(" + s[0] + ", " + s[1] + ")"; break;
        // The comparison gives a bool vector, which vec4 turns into 1.0 or 0.0 per component.
        case kOpSlt: e = "vec4(lessThan(" + s[0] + ", " + s[1] + "))"; break;
        case kOpSge: e = "vec4(greaterThanEqual(" + s[0] + ", " + s[1] + "))"; break;
        case kOpExp: e = "vec4(exp2(" + scalar(0) + "))"; break;
        case kOpExpp:
            // For an input of 2.5 this gives 4.0, 0.5, about 5.657 and 1.0.
            e = "vec4(exp2(floor(" + scalar(0) + ")), fract(" + scalar(0) + "), exp2(" + scalar(0) + "), 1.0)";
            break;
        case kOpLog:
        case kOpLogp: e = "vec4(Log(" + scalar(0) + "))"; break;
        case kOpLit: e = "Lit(" + s[0] + ")"; break;
        case kOpDst:
            e = "vec4(1.0, (" + s[0] + ").y * (" + s[1] + ").y, (" + s[0] + ").z, (" + s[1] + ").w)";
            break;
        case kOpFrc: e = "fract(" + s[0] + ")"; break;
        case kOpM4x4: case kOpM4x3: case kOpM3x4: case kOpM3x3: case kOpM3x2: {
            // The first digit of the name is the number of components in each dot product, the
            // second the number of rows. m4x3 makes three four-component products and m3x4 four
            // three-component ones; results beyond the row count are 0.0.
            int rows = ins.opcode == kOpM4x4 || ins.opcode == kOpM3x4 ? 4 : ins.opcode == kOpM3x2 ? 2 : 3;
            bool four = ins.opcode == kOpM4x4 || ins.opcode == kOpM4x3;
            e = "vec4(";
            for (int k = 0; k < 4; ++k) {
                if (k)
                    e += ", ";
                if (k >= rows)
                    e += "0.0";
                else if (four)
                    e += "dot(" + s[0] + ", " + row(k) + ")";
                else
                    e += "dot((" + s[0] + ").xyz, (" + row(k) + ").xyz)";
            }
            e += ")";
            break;
        }
        // mix weights its second argument by the third, so the sources go in reverse: s[0] = 0.25
        // gives a quarter of s[1] and three quarters of s[2].
        case kOpLrp: e = "mix(" + s[2] + ", " + s[1] + ", " + s[0] + ")"; break;
        // One test on the w component picks the whole vector, not each component separately.
        case kOpCnd: e = "(" + scalar(0) + " > 0.5 ? " + s[1] + " : " + s[2] + ")"; break;
        // The destination number also picks the sampler and the coordinates: tex t1 reads s1 at
        // gl_TexCoord[1].
        case kOpTex: e = "texture2D(s" + std::to_string(ins.dst.index) + ", " + tc + ".xy)"; break;
        case kOpTexCoord: e = "vec4(clamp(" + tc + ".xyz, 0.0, 1.0), 1.0)"; break;
        case kOpTexKill:
            // Drops the pixel when x, y or z of the coordinate is negative. There is nothing to
            // store, so the continue skips the write below.
            body += "  if (any(lessThan(" + tc + ".xyz, vec3(0.0)))) discard;\n";
            continue;
        }
        // Scaling comes before the clamp, so _x2_sat turns 0.7 into 1.4 and then 1.0; the other
        // order would let 1.4 through.
        if (ins.dst.shift)
            e = "(" + e + ") * " + std::string(ins.dst.shift == 1 ? "2.0" : ins.dst.shift == 2 ? "4.0" : "0.5");
        if (ins.dst.saturate)
            e = "clamp(" + e + ", 0.0, 1.0)";
        std::string name = DestName(ins.dst);
        // DestName doesn't know the program kind and answers a0 for this type, so pixel programs
        // get their t register name here.
        if (pixel && ins.dst.type == kRegAddress)
            name = t;
        std::string mask = MaskText(ins.dst.mask);
        // Floor must happen before SourceExpr's int(), which cuts toward zero: -0.5 has to select
        // -1, not 0.
        if (!pixel && ins.dst.type == kRegAddress)
            body += "  a0.x = floor((" + e + ").x);\n";
        else if (ins.dst.type == kRegRasterOut && ins.dst.index != 0)
            body += "  " + name + " = (" + e + ").x;\n";
        else
            body += "  " + name + "." + mask + " = (" + e + ")." + mask + ";\n";
    }
    return body;
}

// Functions that the translated rcp, rsq, log, logp and lit call. kOps allows these in vertex
// programs only, so the pixel writer leaves them out. Zero inputs give large finite values instead
// of a division by zero or log2(0). Lit returns a zero third component unless x is positive: x =
// 0.5, y = 0.5, w = 2 gives (1, 0.5, 0.25, 1).
constexpr const char* kHelpers =
    "float Rcp(float x) { return x == 0.0 ? 3.4e38 : 1.0 / x; }\n"
    "float Log(float x) { return x == 0.0 ? -3.4e38 : log2(abs(x)); }\n"
    "vec4 Lit(vec4 s) {\n"
    "  float d = max(s.x, 0.0);\n"
    "  float p = s.x > 0.0 ? pow(max(s.y, 0.0), clamp(s.w, -128.0, 128.0)) : 0.0;\n"
    "  return vec4(1.0, d, p, 1.0);\n"
    "}\n";

}  // namespace

// Expects a vertex program; the names declared here are the ones Translate uses for that kind. The
// 96 constants, 16 inputs and 12 temporaries cover the limits in RegisterLimit.
std::string VertexShaderGlsl(const ShaderProgram& program)
{
    std::string out = "#version 120\nuniform vec4 c[96];\n";
    for (int i = 0; i < 16; ++i)
        out += "attribute vec4 v" + std::to_string(i) + ";\n";
    out += kHelpers;
    out += "void main() {\n";
    for (int i = 0; i < 12; ++i)
        out += "  vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
    // Outputs start with defaults so that a program which doesn't write them still gives defined
    // values: first colour white, second zero, texture coordinates (0, 0, 0, 1). oT has eight
    // entries because the register limit admits oT7.
    out += "  vec4 a0 = vec4(0.0);\n  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n  float oFog = 1.0;\n"
           "  float oPts = 1.0;\n  vec4 oD0 = vec4(1.0);\n  vec4 oD1 = vec4(0.0);\n  vec4 oT[8];\n"
           "  for (int i = 0; i < 8; ++i) oT[i] = vec4(0.0, 0.0, 0.0, 1.0);\n";
    out += Translate(program);
    // Clip z runs over [0, w] in Direct3D, [-w, w] in GL.
    out += "  gl_Position = vec4(oPos.x, oPos.y, 2.0 * oPos.z - oPos.w, oPos.w);\n"
           "  gl_FrontColor = clamp(oD0, 0.0, 1.0);\n  gl_FrontSecondaryColor = clamp(oD1, 0.0, 1.0);\n"
           "  gl_TexCoord[0] = oT[0];\n  gl_TexCoord[1] = oT[1];\n  gl_TexCoord[2] = oT[2];\n  gl_TexCoord[3] = oT[3];\n}\n";
    return out;
}

// Expects a pixel program. There are four samplers and four t registers, matching the limit of t3.
std::string PixelShaderGlsl(const ShaderProgram& program)
{
    std::string out = "#version 120\nuniform vec4 pc[8];\nuniform sampler2D s0;\nuniform sampler2D s1;\n"
                      "uniform sampler2D s2;\nuniform sampler2D s3;\n";
    // Uniforms can't be assigned in GLSL, so pc is copied to k, where a def then overwrites its
    // own entry and the rest keep the values the application set.
    out += "void main() {\n  vec4 k[8];\n  for (int i = 0; i < 8; ++i) k[i] = pc[i];\n"
           "  vec4 r0 = vec4(0.0);\n  vec4 r1 = vec4(0.0);\n";
    for (int i = 0; i < 4; ++i)
        out += "  vec4 t" + std::to_string(i) + " = vec4(0.0);\n";
    out += Translate(program);
    // Whatever r0 holds at the end is the pixel's colour; a program that never writes it gives
    // transparent black.
    out += "  gl_FragColor = clamp(r0, 0.0, 1.0);\n}\n";
    return out;
}

}  // namespace platform::d3d
