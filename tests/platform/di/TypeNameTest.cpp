/*
 * Compares the small reader of mangled type names with the C++ runtime's demangler, then checks
 * that it refuses names beyond its reach and that the public function still reads those.
 */
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/di/TypeName.h"

namespace Outer::Inner {
struct Leaf {};
}  // namespace Outer::Inner
namespace {
struct Hidden {};
}  // namespace
struct Plain {};

namespace {

std::string FullDemangle(const char* mangled) {
    int status = 0;
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && text ? text : "";
    // The demangler allocates the text with malloc and leaves it to the caller; freeing null after
    // a failure is harmless.
    std::free(text);
    return out;
}

// The small reader agrees with the runtime's demangler on every name it accepts.
TEST(TypeName, SimpleNamesReadAsTheFullDemanglerReadsThem) {
    for (const char* mangled :
         {typeid(Plain).name(), typeid(Outer::Inner::Leaf).name(), typeid(Hidden).name(),
          typeid(std::string).name() /* a typedef of a template: refused */}) {
        const auto simple = Platform::DemangleSimpleName(mangled);
        if (simple) {
            EXPECT_EQ(*simple, FullDemangle(mangled)) << mangled;
        }
    }
    // Refused names are skipped in the loop above, so these fixed results keep a reader that
    // refuses everything from passing.
    EXPECT_EQ(Platform::DemangleSimpleName(typeid(Outer::Inner::Leaf).name()), "Outer::Inner::Leaf");
    EXPECT_EQ(Platform::DemangleSimpleName(typeid(Hidden).name()), "(anonymous namespace)::Hidden");
}

TEST(TypeName, AnythingElseIsRefusedNotMisread) {
    // The broken names each fail differently: "7Short" promises seven characters but has five,
    // "N5OuterNoEnd" lacks its closing E, and the last length exceeds 32 bits.
    for (const char* mangled : {typeid(std::vector<int>).name(), typeid(std::map<int, Plain>).name(),
                                typeid(int).name(), typeid(void (*)(int)).name(), "", "N", "N5OuterE5Extra",
                                "7Short", "N5OuterNoEnd", "99999999999Huge"})
        EXPECT_FALSE(Platform::DemangleSimpleName(mangled)) << mangled;
}

TEST(TypeName, ReadableTypeNameDemangles) {
    EXPECT_EQ(Platform::ReadableTypeName(typeid(Outer::Inner::Leaf)), "Outer::Inner::Leaf");
    EXPECT_EQ(Platform::ReadableTypeName(typeid(std::vector<int>)), "std::vector<int, std::allocator<int> >");
}

}  // namespace
