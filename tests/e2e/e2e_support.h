#pragma once
// What the end-to-end tests share: the real game on a tmux terminal, driven
// as a player types (each key sent only once the prompt that takes it is on
// the screen, since the game throws away keys typed ahead), question banks
// on disk, and checks that wait for the screen and, when it never comes,
// say which row was expected and what it held.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "terminal/tmux_session.h"

namespace qr::e2e {

using qr::testing::CapturedScreen;
using qr::testing::capturedText;
using qr::testing::TmuxOptions;
using qr::testing::TmuxSession;

inline const std::string kGame = QUIZROOM_GAME;
inline const std::string kBankTool = QUIZROOM_BANK_TOOL;
inline const std::string kFixtures = QUIZROOM_FIXTURES;

// How long a screen may take to appear; generous, since many games may run
// side by side under a sanitizer.
inline constexpr double kWait = 20.0;
// The company sequence before the title lasts about 9 s.
inline constexpr double kTitleWait = 45.0;

// A fresh directory, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // With a trailing slash, ready for --data-prefix.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// One line of a bank source, FLAG|QUESTION|ANSWER, as UTF-8.
struct SourceQuestion {
    std::string flag;
    std::string question;
    std::string answer;
};
std::vector<SourceQuestion> readBankSource(const std::string& path);
// The bank tool's build of a source into a directory.
::testing::AssertionResult buildBank(const std::string& source, const std::string& directory);
// NUMMAX and PREGUNTA written byte for byte: each record's question field
// (82 bytes) and answer field (20 bytes), padded with blanks.
struct RawRecord {
    std::string questionField;
    std::string answerField;
};
void writeRawBank(const std::string& directory, const std::vector<RawRecord>& records,
                  const std::string& count);
// Fifteen questions that all have the same answer, so any turn can be
// answered without reading it: "0 PREGUNTA DE PRUEBA NUMERO k: ESCRIBA answer."
void writeSameAnswerBank(const std::string& directory, const std::string& answer);

// The characters of a UTF-8 text, one a screen cell.
std::vector<std::string> cellsOf(const std::string& utf8);
// The text as the game shows it after loading: a-z in capitals, "@" as Ñ.
std::string shownForm(const std::string& utf8);
// The keys that type an answer: Ñ is typed with "[".
std::string keysFor(const std::string& utf8);
// The expected colours of a text written in one colour: the colour's
// character for each cell, '?' for its blanks, whose colour cannot be seen.
std::string paint(const std::string& utf8, char colour);
// The number of screen cells a UTF-8 text takes.
int cellCount(const std::string& utf8);
std::string trimRight(std::string text);

// The game run by a shell that stays when the game ends and then shows
// "EXIT:<status>", so the status and the terminal after the game can be
// read. Ctrl-C reaches the game, not the shell.
std::vector<std::string> gameUnderShell(const std::vector<std::string>& gameArguments,
                                        const std::string& redirections = "");
// The game's process (the shell's child); 0 when there is none.
int gamePid(TmuxSession& tmux);

// Waits until the text stands at the row and column.
::testing::AssertionResult shows(TmuxSession& tmux, int row, int column,
                                 const std::string& expected, double timeout = kWait);
// Waits until the cells from the column have these foreground colours (one
// character per cell as TmuxSession::foregrounds gives them; '?' for any).
::testing::AssertionResult showsColours(TmuxSession& tmux, int row, int column,
                                        const std::string& expected, double timeout = kWait);
// Waits until the screen holds the text anywhere.
::testing::AssertionResult showsSomewhere(TmuxSession& tmux, const std::string& expected,
                                          double timeout = kWait);
// Waits until the cursor is shown at the cell: the line editor is listening.
::testing::AssertionResult editingAt(TmuxSession& tmux, int row, int column,
                                     double timeout = kWait);
// Waits until the cursor is hidden: a yes-or-no question (or a wait for a
// key) has flushed the keyboard and is listening.
::testing::AssertionResult cursorHidden(TmuxSession& tmux, double timeout = kWait);
// Waits for the shell's "EXIT:<status>" and checks that the game left the
// normal screen back with the cursor visible.
::testing::AssertionResult endedRestored(TmuxSession& tmux, int status, double timeout = kWait);
// Waits until the condition holds; the failure message names what.
::testing::AssertionResult eventually(TmuxSession& tmux, const std::string& what,
                                      const std::function<bool()>& condition,
                                      double timeout = kWait);

// Sends a key, and again each time the screen has not moved on within a
// while, until done() holds: for waits that throw away keys typed while
// the screen before them was still running.
::testing::AssertionResult pressUntil(TmuxSession& tmux, const std::string& key,
                                      const std::function<bool()>& done, double timeout = kWait);

// From the start to the first setup screen: the title, then Space.
::testing::AssertionResult passTitle(TmuxSession& tmux);
// A setup typed straight through, from the number of players to the
// confirmed summary; names typed as given.
::testing::AssertionResult setUp(TmuxSession& tmux, const std::vector<std::string>& names,
                                 const std::string& timeLimit, const std::string& questions);
// Waits for a turn's prompt, starts the turn and waits until the answer is
// being typed; gives the question as the screen shows it (rows 13 to 19).
::testing::AssertionResult startTurn(TmuxSession& tmux, std::string& question,
                                     const std::string& key = "Space");

// The countdown at row 10, column 55 (shifted with the screen), in seconds.
double countdown(TmuxSession& tmux, int rowOffset = 0, int columnOffset = 0);

// The answer box's field, row 21 columns 30 to 49, without trailing blanks.
std::string answerField(TmuxSession& tmux);
// The same with the leader characters of the typed messages removed.
std::string messageInField(TmuxSession& tmux);

// The first RIFF/WAVE header checks of a WAV file written by --audio-out:
// fields of a 16-bit mono PCM file, sizes that agree with each other and
// with the file's length (the writer's last block may lack its header
// update when the process was killed between the two); gives its seconds.
::testing::AssertionResult validWav(const std::string& path, double& seconds);

// The frame and boxes of the game screen, for screens that must not be
// broken by what is written into them; "" when intact, else what is wrong.
std::string gameScreenDamage(TmuxSession& tmux);

// Runs a program with stdin from the given file (a pipe holding the text
// when stdinText is used) and stdout and stderr apart.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};
Outcome runApart(const std::vector<std::string>& command, const std::string& stdinText);

}  // namespace qr::e2e
