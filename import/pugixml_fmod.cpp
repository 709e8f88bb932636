// pugixml_fmod.cpp -- the one function of the maths library pugixml refers
// to, for its XPath, which nothing here evaluates. The programs link with
// --wrap=fmod, so the reference comes here and the maths library is loaded
// only if the function is ever called: a conversion then loads no libm, a
// few hundred KiB of its memory.

#include <dlfcn.h>

#include <cerrno>
#include <limits>

namespace {

using fmodFunction = double (*)(double, double);

fmodFunction libraryFmod() {
    static const fmodFunction found = [] {
        void* handle = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        return handle ? reinterpret_cast<fmodFunction>(dlsym(handle, "fmod")) : nullptr;
    }();
    return found;
}

} // namespace

extern "C" double __wrap_fmod(double x, double y) {
    const fmodFunction f = libraryFmod();
    if (f) return f(x, y);
    errno = EDOM;
    return std::numeric_limits<double>::quiet_NaN();
}
