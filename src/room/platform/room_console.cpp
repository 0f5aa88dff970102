#include "room/platform/room_console.h"

#include <pthread.h>

#include <string>
#include <utility>

namespace qr {

namespace {

// Only ends a wait; the console then reads what the room has.
void noteWake(int /*signal*/) {}

}  // namespace

int GameWaker::signalNumber() {
    return SIGRTMIN + 4;
}

GameWaker::GameWaker() : thread_(pthread_self()) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = noteWake;
    sigaction(signalNumber(), &action, nullptr);
}

void GameWaker::wake() const {
    pthread_kill(thread_, signalNumber());
}

// The terminal console takes its waiting mask from this thread's mask as it
// starts, the wake signal let in; blocked from then on everywhere but in
// the wait, a wake-up sent meanwhile stays pending until the wait.
RoomConsole::RoomConsole(Room& room) : room_(room) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, GameWaker::signalNumber());
    pthread_sigmask(SIG_BLOCK, &wake, nullptr);
}

RoomConsole::~RoomConsole() {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, GameWaker::signalNumber());
    pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
}

void RoomConsole::present() {
    if (room_.takeNews()) {
        queueKey(kRoomNewsKey);
    }
    for (std::string& key : room_.takeKeys()) {
        queueKey(std::move(key));
    }
    TerminalConsole::present();
}

}  // namespace qr
