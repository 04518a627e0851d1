// Compiled only by the test that checks that warnings stop the build: the
// unused variable below must be reported as an error.
int deliberate_warning() {
  int unused = 42;
  return 0;
}
