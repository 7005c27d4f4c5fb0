// PROVISIONAL
#include "core/WideFormat.h"
#include "core/TextUtil.h"
#include <cstdio>
std::u16string WFormatV(const char16_t* f, va_list ap) {
  std::u16string out;
  for (; *f; ++f) {
    if (*f != '%') { out.push_back(*f); continue; }
    std::string spec = "%"; ++f;
    while (*f && std::string("-+ #0123456789.").find((char)*f) != std::string::npos) spec.push_back((char)*f++);
    bool h = false; if (*f == 'h') { h = true; ++f; }
    char buf[128];
    switch (*f) {
      case 's': if (h) { const char* s = va_arg(ap, const char*); out += WidenBytes(s ? s : "(null)"); } else { const char16_t* s = va_arg(ap, const char16_t*); out += s ? s : u"(null)"; } break;
      case 'd': case 'i': case 'u': case 'x': case 'X': spec.push_back((char)*f); snprintf(buf, sizeof buf, spec.c_str(), va_arg(ap, int)); out += WidenBytes(buf); break;
      case 'g': case 'f': case 'e': spec.push_back((char)*f); snprintf(buf, sizeof buf, spec.c_str(), va_arg(ap, double)); out += WidenBytes(buf); break;
      case 'c': out.push_back((char16_t)va_arg(ap, int)); break;
      case '%': out.push_back('%'); break;
      default: return out;
    }
  }
  return out;
}
std::u16string WFormat(const char16_t* f, ...) { va_list ap; va_start(ap, f); auto r = WFormatV(f, ap); va_end(ap); return r; }
int WFormatBuf(char16_t* buf, size_t cap, const char16_t* f, ...) { va_list ap; va_start(ap, f); auto r = WFormatV(f, ap); va_end(ap); if (!cap) return 0; size_t n = r.size() < cap - 1 ? r.size() : cap - 1; r.copy(buf, n); buf[n] = 0; return (int)n; }
std::string AFormat(const char* f, ...) { char b[2048]; va_list ap; va_start(ap, f); vsnprintf(b, sizeof b, f, ap); va_end(ap); return b; }
