// A stand-in libcups.so.2 without any of libcups' functions, for a test that runs the reader
// with a printing library it cannot use.
extern "C" int quillory_no_cups() {
  return 0;
}
