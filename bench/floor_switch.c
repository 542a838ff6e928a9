/* The floor for the command-line switch: the least file work that `trelvy /p name` must do,
 * in one plain C file. Reads trelvy.ini, finds the first profile whose name begins with the
 * given text (ASCII case ignored), and rewrites the seven PROXY keys of wwwc.ini through a
 * temporary file, fsync and rename. No toolkit, no lock, no code-page conversion: what is left
 * is the cost of the files themselves, which the program's own figures are compared with.
 * Usage: floor_switch trelvy.ini name */
#define _GNU_SOURCE
#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* const keys[7] = {"Proxy",    "pServer", "pPort", "pNoCache",
                                    "pUsePass", "pUser",   "pPass"};

static char* slurp(const char* path, size_t* size) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    struct stat st;
    fstat(fileno(f), &st);
    char* text = malloc((size_t)st.st_size + 1);
    *size = fread(text, 1, (size_t)st.st_size, f);
    text[*size] = 0;
    fclose(f);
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
    if (!f->found && !strcasecmp(section, "PROFILE") && !strncasecmp(key, "PROFILE.", 8) &&
        isdigit((unsigned char)key[8]) && !strncasecmp(value, f->want, strlen(f->want))) {
        snprintf(f->section, sizeof f->section, "%s", key);
        f->found = 1;
    }
    if (!strcasecmp(section, "PROFILE") && !strcasecmp(key, "WWWC.INI"))
        f->path = strdup(value);
    return 0;
}

static int readValues(const char* section, const char* key, const char* value, const char* a,
                      const char* b, void* ctx) {
    (void)a, (void)b;
    struct find* f = ctx;
    if (strcasecmp(section, f->section))
        return 0;
    for (int i = 0; i < 7; ++i)
        if (!strcasecmp(key, keys[i]))
            snprintf(f->values[i], sizeof f->values[i], "%s", value);
    return 0;
}

struct edit {
    FILE* out;
    const char* copied; /* the text before the next unwritten line */
    int done[7];
    struct find* f;
};

static int replaceKey(const char* section, const char* key, const char* value, const char* a,
                      const char* b, void* ctx) {
    (void)value;
    struct edit* e = ctx;
    if (strcasecmp(section, "PROXY"))
        return 0;
    for (int i = 0; i < 7; ++i) {
        if (!e->done[i] && !strcasecmp(key, keys[i])) {
            fwrite(e->copied, 1, (size_t)(a - e->copied), e->out);
            fprintf(e->out, "%s=%s\n", keys[i], e->f->values[i]);
            e->copied = b;
            e->done[i] = 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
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
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.XXXXXX", f.path);
    int fd = mkstemp(temp);
    if (fd < 0)
        return 1;
    struct edit e = {.out = fdopen(fd, "wb"), .copied = wwwc, .f = &f};
    walk(wwwc, size, replaceKey, &e);
    fwrite(e.copied, 1, (size_t)(wwwc + size - e.copied), e.out);
    for (int i = 0; i < 7; ++i)
        if (!e.done[i]) /* good enough for the floor: the benchmark's file has every key */
            fprintf(e.out, "%s=%s\n", keys[i], f.values[i]);
    fflush(e.out);
    fsync(fd);
    fclose(e.out);
    return rename(temp, f.path) == 0 ? 0 : 1;
}
