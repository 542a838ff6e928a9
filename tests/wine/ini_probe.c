/* What the Windows profile functions read from an INI file, printed for comparison with the
   engine (ini_dump.cpp prints the same lines): each section, then each key the section lists
   with the value a lookup of it returns. Bytes outside printable ASCII are escaped. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static void show(const char* s) {
    putchar('"');
    for (; *s; ++s) {
        const unsigned char c = (unsigned char)*s;
        if (c < 32 || c >= 127 || c == '"' || c == '\\')
            printf("\\x%02X", c);
        else
            putchar(c);
    }
    putchar('"');
}

int main(int argc, char** argv) {
    static char names[65536], keys[65536], value[4096];
    char path[MAX_PATH];
    if (argc != 2)
        return 2;
    GetFullPathNameA(argv[1], MAX_PATH, path, NULL);
    const DWORD n = GetPrivateProfileSectionNamesA(names, sizeof names, path);
    for (char* s = names; s < names + n && *s; s += strlen(s) + 1) {
        printf("section ");
        show(s);
        printf("\n");
        const DWORD k = GetPrivateProfileStringA(s, NULL, "", keys, sizeof keys, path);
        for (char* key = keys; key < keys + k && *key; key += strlen(key) + 1) {
            GetPrivateProfileStringA(s, key, "", value, sizeof value, path);
            printf("  ");
            show(key);
            printf(" = ");
            show(value);
            printf("\n");
        }
    }
    return 0;
}
