// A small library for the loader's tests: one export that the tests bind under its
// decorated name, one plain export, and a marker telling the two builds apart.
extern "C" {

__attribute__((visibility("default"))) int Sum2(int a, int b) { return a + b; }

__attribute__((visibility("default"))) int Variant() { return TESTLIB_VARIANT; }

}
