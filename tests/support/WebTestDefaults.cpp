// Tests that show web pages. Qt WebEngine's own code frees some objects with a size other than the
// one they were made with; AddressSanitizer would stop at the first, so that one check is off by
// default here (ASAN_OPTIONS from the environment still adds to this).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
