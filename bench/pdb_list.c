/* The baseline of LumoView --list: reads a program database once and prints, for each
 * program not deleted, index, unique ID, attribute byte and first line (ASCII text). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long Be(const unsigned char* p, int n) {
  unsigned long v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* f = fopen(argv[1], "rb");
  if (f == NULL) return 1;
  fseek(f, 0, SEEK_END);
  const long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  unsigned char* data = malloc((size_t)size);
  if (data == NULL || fread(data, 1, (size_t)size, f) != (size_t)size || size < 78) return 1;
  fclose(f);
  const unsigned long count = Be(data + 76, 2);
  for (unsigned long i = 0; i < count; ++i) {
    const unsigned char* entry = data + 78 + 8 * i;
    const unsigned long from = Be(entry, 4);
    const unsigned long to = i + 1 < count ? Be(entry + 8, 4) : (unsigned long)size;
    if (entry[4] & 0x80) continue;
    const char* body = (const char*)data + from;
    size_t length = strnlen(body, to - from);
    const char* end = memchr(body, '\n', length);
    if (end != NULL) length = (size_t)(end - body);
    if (length > 0 && body[length - 1] == '\r') --length;
    printf("%lu\t%lX\t0x%02X\t%.*s\n", i, Be(entry + 5, 3), entry[4], (int)length, body);
  }
  free(data);
  return fflush(stdout) == 0 ? 0 : 1;
}
