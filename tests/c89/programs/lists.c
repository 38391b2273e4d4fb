/* A linked list and a binary search tree of structs allocated one by one
   (alloc on CP/M, malloc on the host), built, walked, changed and freed. */
#include <stdlib.h>

void show(const char *name, int value);
void print_str(const char *s);

#ifdef __QUINDLE__
#define NEW(type) ((type *) alloc(sizeof(type)))
#define FREE(p) free((char *) (p))
#else
#define NEW(type) ((type *) malloc(sizeof(type)))
#define FREE(p) free(p)
#endif

struct item { int value; struct item *next; };
struct tree { const char *word; int count; struct tree *left, *right; };

/* Orders strings by their first differing character. The loop needs to test only a for the end,
   because a 0 in b alone already counts as a difference. A string that begins another sorts first,
   since its 0 is subtracted from a nonzero letter. */
static int compare(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a - *b;
}

static struct item *push(struct item *list, int value)
{
    struct item *n = NEW(struct item);
    n->value = value;
    n->next = list;
    return n;
}

/* Relinks the items in place and allocates nothing. The old head becomes the tail, so the caller
   must keep the returned pointer in place of its own. */
static struct item *reverse(struct item *list)
{
    struct item *done = 0, *next;
    while (list) {
        /* Saved first, because the next line overwrites the only way to the rest of the list. */
        next = list->next;
        list->next = done;
        done = list;
        list = next;
    }
    return done;
}

static void print_list(const char *name, struct item *list)
{
    print_str(name);
    for (; list != 0; list = list->next) {
        print_str(" ");
        show("", list->value);
    }
}

/* Takes the items of a value out; the pointer to the link is what changes. */
static void remove_all(struct item **link, int value)
{
    while (*link) {
        if ((*link)->value == value) {
            /* The link is redirected before the item is freed, as its next field is still needed.
               The link itself stays put, so a second match directly behind is tested too. */
            struct item *gone = *link;
            *link = gone->next;
            FREE(gone);
        } else {
            link = &(*link)->next;
        }
    }
}

/* Returns the root of the subtree it was given, which is a new node if that was empty, so every
   caller must store the result back. The node keeps the pointer to the word and not a copy, so the
   string must live as long as the tree. */
static struct tree *insert(struct tree *t, const char *word)
{
    int c;
    if (t == 0) {
        t = NEW(struct tree);
        t->word = word;
        t->count = 1;
        t->left = t->right = 0;
        return t;
    }
    c = compare(word, t->word);
    if (c == 0)
        t->count++;
    else if (c < 0)
        t->left = insert(t->left, word);
    else
        t->right = insert(t->right, word);
    return t;
}

/* Left, node, right: the words come out in ascending order of compare. */
static void walk(const struct tree *t)
{
    if (t == 0)
        return;
    walk(t->left);
    print_str(t->word);
    show("", t->count);
    walk(t->right);
}

static int depth(const struct tree *t)
{
    int l, r;
    if (t == 0)
        return 0;
    l = depth(t->left);
    r = depth(t->right);
    return 1 + (l > r ? l : r);
}

int main(void)
{
    static const char *words[] = {"pear", "fig", "apple", "pear", "kiwi", "fig", "pear", "date", "zucchini"};
    struct item *list = 0;
    struct tree *root = 0;
    int k;
    /* Pushes 1 2 0 1 2 0. As each goes in front, the list reads 0 2 1 0 2 1 until it is reversed. */
    for (k = 1; k <= 6; k++)
        list = push(list, k % 3);
    print_list("list", list);
    list = reverse(list);
    print_list("reversed", list);
    remove_all(&list, 0);
    print_list("without 0", list);
    for (k = 0; k < (int) (sizeof words / sizeof words[0]); k++)
        root = insert(root, words[k]);
    walk(root);
    /* The longest path is pear, fig, apple, date, so the depth is 4. The root is the first word,
       pear, counted 3 times. */
    show("depth", depth(root));
    show("root count", root->count);
    show("leftmost", root->left->left->word[0]);
    return 0;
}
