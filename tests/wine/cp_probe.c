/* What a Win32 program sees of the code page under Wine, for comparison with the program:
     cp_probe acp                         prints GetACP()
     cp_probe read FILE SECTION KEY       prints the value that GetPrivateProfileStringW reads,
                                          as UTF-8, and the one GetPrivateProfileStringA reads,
                                          as hexadecimal bytes of the ANSI code page */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static void wide(const char* utf8, wchar_t* out, int size) {
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out, size);
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "acp") == 0) {
        printf("%u\n", GetACP());
        return 0;
    }
    if (argc != 5 || strcmp(argv[1], "read") != 0)
        return 2;
    static wchar_t file[MAX_PATH], section[256], key[256], value[4096];
    static char text[16384], bytes[4096];
    wide(argv[2], file, MAX_PATH);
    wide(argv[3], section, 256);
    wide(argv[4], key, 256);
    GetPrivateProfileStringW(section, key, L"", value, 4096, file);
    WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof text, NULL, NULL);
    /* The bytes go out as they are, whatever the console's code page. */
    fwrite(text, 1, strlen(text), stdout);
    printf("\n");
    GetPrivateProfileStringA(argv[3], argv[4], "", bytes, sizeof bytes, argv[2]);
    for (const unsigned char* b = (const unsigned char*)bytes; *b; ++b)
        printf("%02X", *b);
    printf("\n");
    return 0;
}
