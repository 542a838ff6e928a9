/* The floor for `trelvy.exe /s /p name` on Windows (and under Wine): the least file work that
 * the switch must do, as a small static Win32 program in plain C. Reads trelvy.ini, finds the
 * first profile whose name begins with the given text (ASCII case ignored), and rewrites the
 * seven PROXY keys of wwwc.ini through a temporary file, FlushFileBuffers and MoveFileExW, as
 * trelvy.exe replaces a file. No lock, no window search, no code-page conversion: what is left
 * is the cost of the process and the files, which trelvy.exe's figures are compared with.
 * The same parsing as bench/floor_switch.c, over the Win32 file functions.
 * Built with FIND_WWWC (and -mwindows), it first looks for WWWC's window as trelvy.exe does:
 * what a windowed program that loads user32 pays under Wine before it reads a byte.
 * Usage: win_floor_switch trelvy.ini name */
#define WIN32_LEAN_AND_MEAN
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static const char* const keys[7] = {"Proxy",    "pServer", "pPort", "pNoCache",
                                    "pUsePass", "pUser",   "pPass"};

static char* slurp(const char* path, size_t* size) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return NULL;
    LARGE_INTEGER length;
    GetFileSizeEx(file, &length);
    char* text = malloc((size_t)length.QuadPart + 1);
    DWORD got = 0;
    ReadFile(file, text, (DWORD)length.QuadPart, &got, NULL);
    CloseHandle(file);
    *size = got;
    text[got] = 0;
    return text;
}

static char* trim(char* s, char* end) {
    while (s < end && (*s == ' ' || *s == '\t'))
        ++s;
    while (end > s && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        --end;
    *end = 0;
    return s;
}

/* Calls visit(section, key, value, line start, line end) for every key line. */
typedef int (*visitor)(const char*, const char*, const char*, const char*, const char*, void*);
static void walk(const char* text, size_t size, visitor visit, void* ctx) {
    char section[256] = "";
    const char* p = text;
    const char* stop = text + size;
    char line[4096];
    while (p < stop) {
        const char* nl = memchr(p, '\n', (size_t)(stop - p));
        const char* end = nl ? nl : stop;
        size_t len = (size_t)(end - p) < sizeof line - 1 ? (size_t)(end - p) : sizeof line - 1;
        memcpy(line, p, len);
        line[len] = 0;
        char* s = trim(line, line + len);
        if (*s == '[') {
            char* close = strrchr(s, ']');
            if (close) {
                *close = 0;
                snprintf(section, sizeof section, "%s", trim(s + 1, close));
            }
        } else if (*s != ';') {
            char* eq = strchr(s, '=');
            if (eq) {
                *eq = 0;
                char* key = trim(s, eq);
                char* value = trim(eq + 1, eq + 1 + strlen(eq + 1));
                if (visit(section, key, value, p, nl ? nl + 1 : stop, ctx))
                    return;
            }
        }
        p = nl ? nl + 1 : stop;
    }
}

struct find {
    const char* want;
    char section[64];
    char values[7][1024];
    int found;
    const char* path;
};

static int findName(const char* section, const char* key, const char* value, const char* a,
                    const char* b, void* ctx) {
    (void)a, (void)b;
    struct find* f = ctx;
    if (!f->found && !_stricmp(section, "PROFILE") && !_strnicmp(key, "PROFILE.", 8) &&
        isdigit((unsigned char)key[8]) && !_strnicmp(value, f->want, strlen(f->want))) {
        snprintf(f->section, sizeof f->section, "%s", key);
        f->found = 1;
    }
    if (!_stricmp(section, "PROFILE") && !_stricmp(key, "WWWC.INI"))
        f->path = _strdup(value);
    return 0;
}

static int readValues(const char* section, const char* key, const char* value, const char* a,
                      const char* b, void* ctx) {
    (void)a, (void)b;
    struct find* f = ctx;
    if (_stricmp(section, f->section))
        return 0;
    for (int i = 0; i < 7; ++i)
        if (!_stricmp(key, keys[i]))
            snprintf(f->values[i], sizeof f->values[i], "%s", value);
    return 0;
}

/* The new file in memory: a buffer that grows. */
struct out {
    char* data;
    size_t size, capacity;
};

static void put(struct out* o, const char* bytes, size_t n) {
    if (o->size + n > o->capacity) {
        o->capacity = (o->size + n) * 2;
        o->data = realloc(o->data, o->capacity);
    }
    memcpy(o->data + o->size, bytes, n);
    o->size += n;
}

static void putLine(struct out* o, const char* key, const char* value) {
    put(o, key, strlen(key));
    put(o, "=", 1);
    put(o, value, strlen(value));
    put(o, "\r\n", 2);
}

struct edit {
    struct out out;
    const char* copied; /* the text before the next unwritten line */
    int done[7];
    struct find* f;
};

static int replaceKey(const char* section, const char* key, const char* value, const char* a,
                      const char* b, void* ctx) {
    (void)value;
    struct edit* e = ctx;
    if (_stricmp(section, "PROXY"))
        return 0;
    for (int i = 0; i < 7; ++i) {
        if (!e->done[i] && !_stricmp(key, keys[i])) {
            put(&e->out, e->copied, (size_t)(a - e->copied));
            putLine(&e->out, keys[i], e->f->values[i]);
            e->copied = b;
            e->done[i] = 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
#ifdef FIND_WWWC
    if (FindWindowW(L"WWWCWindowClass", NULL))
        return 1; /* the benchmark runs without WWWC */
#endif
    size_t size = 0;
    char* own = slurp(argv[1], &size);
    if (!own)
        return 1;
    struct find f = {.want = argv[2]};
    walk(own, size, findName, &f);
    if (!f.found || !f.path)
        return 1;
    walk(own, size, readValues, &f);

    char* wwwc = slurp(f.path, &size);
    if (!wwwc)
        return 1;
    struct edit e = {.copied = wwwc, .f = &f};
    walk(wwwc, size, replaceKey, &e);
    put(&e.out, e.copied, (size_t)(wwwc + size - e.copied));
    for (int i = 0; i < 7; ++i)
        if (!e.done[i]) /* good enough for the floor: the benchmark's file has every key */
            putLine(&e.out, keys[i], f.values[i]);

    char temp[MAX_PATH + 16];
    snprintf(temp, sizeof temp, "%s.%lu.tmp", f.path, GetCurrentProcessId());
    HANDLE file =
        CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD wrote = 0;
    BOOL ok = WriteFile(file, e.out.data, (DWORD)e.out.size, &wrote, NULL) && wrote == e.out.size &&
              FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok || !MoveFileExA(temp, f.path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp);
        return 1;
    }
    return 0;
}
