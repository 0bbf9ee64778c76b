// Never run: linked with one layer's every object and the layers below it, so
// that the build fails when a layer calls a layer above it.
int main() { return 0; }
