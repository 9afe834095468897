// Plays another account that squats a System V lock of the user's: it makes
// the key file named by its argument (where Qt would make it for a lock of
// the user's, whose key carries the user's public id) and a semaphore of that
// file's key, open to every account and at zero, prints the semaphore's id
// and ends. The semaphore outlives it, as it outlives the account's session.

#include <cstdio>

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

namespace {

// The caller of semctl defines it (semctl(2)).
union SemaphoreValue
{
    int val;
    semid_ds* buf;
    unsigned short* array;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: foreign_semaphore KEY_FILE\n");
        return 2;
    }
    const int file = ::open(argv[1], O_CREAT | O_WRONLY, 0644);
    if (file < 0 || ::close(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    // The project id Qt gives its System V locks.
    const key_t key = ::ftok(argv[1], 'Q');
    const int id = key == -1 ? -1 : ::semget(key, 1, 0666 | IPC_CREAT | IPC_EXCL);
    SemaphoreValue zero;
    zero.val = 0;
    if (id < 0 || ::semctl(id, 0, SETVAL, zero) != 0) {
        std::perror("semaphore");
        return 1;
    }
    std::printf("%d\n", id);
    return 0;
}
