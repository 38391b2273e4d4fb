// The thread beside the compiler and the blocks that go to it and back.
#include "output/beside.h"

#include <pthread.h>

#include <array>
#include <cstring>

namespace quindle::beside {

namespace {

// Blocks to the thread: large enough that handing one over is rare, few
// enough that the memory stays small.
constexpr int block_size = 8192;
constexpr int block_count = 6;
std::array<std::array<char, block_size>, block_count> blocks;
std::array<int, block_count> sizes{};
int filling = 0;  // the block the compiler fills

// Pieces given back, each in a slot of its own.
constexpr int slot_size = 8192;
constexpr int slot_count = 4;
std::array<std::array<char, slot_size>, slot_count> slots;
std::array<int, slot_count> slot_sizes{};
int slot_written = 0;  // the next slot the thread fills
int slot_read = 0;     // the next slot the compiler receives

// Under lock: the blocks handed and not yet worked through (the one being
// worked through included), the slots given back and not yet received,
// whether the compiler has handed its last block, whether the thread has
// finished, and who is waiting. Each side wakes the other only when that
// one waits and has something to do; a compiler that found every block
// handed waits until half of them are free again, so that it sleeps and
// wakes once for several blocks, not for each.
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t for_thread = PTHREAD_COND_INITIALIZER;
pthread_cond_t for_compiler = PTHREAD_COND_INITIALIZER;
int handed = 0;
int given = 0;
bool ending = false;
bool finished = false;
bool thread_waits = false;
bool compiler_waits = false;
constexpr int resume_at = block_count / 2;
// A thread that waits for blocks is woken once this many are handed (or
// when the compiler turns to other work, or ends), so that where it keeps
// up with the compiler (at -O2) it sleeps and wakes once for several
// blocks, not for each.
constexpr int wake_at = block_count / 2;

void thread_wait() {
    thread_waits = true;
    pthread_cond_wait(&for_thread, &lock);
    thread_waits = false;
}

void compiler_wait() {
    compiler_waits = true;
    pthread_cond_wait(&for_compiler, &lock);
    compiler_waits = false;
}

void wake_thread() {
    if (thread_waits) pthread_cond_signal(&for_thread);
}

void wake_compiler() {
    if (compiler_waits) pthread_cond_signal(&for_compiler);
}

pthread_t thread;
Consumer consumer = nullptr;
Receiver receiver = nullptr;

extern "C" void* work(void*) {
    for (int block = 0;; block = (block + 1) % block_count) {
        pthread_mutex_lock(&lock);
        while (handed == 0 && !ending) thread_wait();
        bool done = handed == 0;
        pthread_mutex_unlock(&lock);
        if (done) break;
        consumer(blocks[static_cast<std::size_t>(block)].data(), sizes[static_cast<std::size_t>(block)]);
        pthread_mutex_lock(&lock);
        --handed;
        if (handed <= resume_at) wake_compiler();
        pthread_mutex_unlock(&lock);
    }
    pthread_mutex_lock(&lock);
    finished = true;
    wake_compiler();
    pthread_mutex_unlock(&lock);
    return nullptr;
}

// With lock held: the compiler receives every slot given back so far (the
// lock is let go while it does).
void receive_given() {
    while (given > 0) {
        auto slot = static_cast<std::size_t>(slot_read);
        pthread_mutex_unlock(&lock);
        receiver(slots[slot].data(), slot_sizes[slot]);
        pthread_mutex_lock(&lock);
        slot_read = (slot_read + 1) % slot_count;
        --given;
        wake_thread();
    }
}

void start_filling(int block) {
    filling = block;
    fill_at = blocks[static_cast<std::size_t>(block)].data();
    fill_end = fill_at + block_size;
}

}  // namespace

bool started = false;
char* fill_at = nullptr;
char* fill_end = nullptr;

bool start(Consumer consume, Receiver receive) {
    if (started) return true;
    consumer = consume;
    receiver = receive;
    handed = 0;
    given = 0;
    slot_written = 0;
    slot_read = 0;
    ending = false;
    finished = false;
    start_filling(0);
    if (pthread_create(&thread, nullptr, work, nullptr) != 0) return false;
    started = true;
    return true;
}

// Hands the block being filled; the thread is woken at once when wake is
// set.
static void hand_block(bool wake) {
    sizes[static_cast<std::size_t>(filling)] = static_cast<int>(fill_at - blocks[static_cast<std::size_t>(filling)].data());
    pthread_mutex_lock(&lock);
    ++handed;
    if (wake || handed >= wake_at) wake_thread();
    receive_given();
    if (handed == block_count) {
        while (handed > resume_at) {
            compiler_wait();
            receive_given();
        }
    }
    pthread_mutex_unlock(&lock);
    start_filling((filling + 1) % block_count);
}

static bool block_begun() { return fill_at != blocks[static_cast<std::size_t>(filling)].data(); }

void hand_over() { hand_block(false); }

void hand_now() {
    if (started && block_begun()) hand_block(true);
}

void give_back(const char* data, int size) {
    while (size > 0) {
        int part = size < slot_size ? size : slot_size;
        pthread_mutex_lock(&lock);
        while (given == slot_count) {
            // The compiler receives when it hands a block, or now if it waits.
            wake_compiler();
            thread_wait();
        }
        pthread_mutex_unlock(&lock);
        auto slot = static_cast<std::size_t>(slot_written);
        std::memcpy(slots[slot].data(), data, static_cast<std::size_t>(part));
        slot_sizes[slot] = part;
        slot_written = (slot_written + 1) % slot_count;
        pthread_mutex_lock(&lock);
        ++given;
        pthread_mutex_unlock(&lock);
        data += part;
        size -= part;
    }
}

void stop() {
    if (!started) return;
    if (block_begun()) hand_block(true);
    pthread_mutex_lock(&lock);
    ending = true;
    wake_thread();
    for (;;) {
        receive_given();
        if (finished) break;
        compiler_wait();
    }
    pthread_mutex_unlock(&lock);
    pthread_join(thread, nullptr);
    started = false;
}

}  // namespace quindle::beside
