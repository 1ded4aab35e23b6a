// The protocol's command words and how an input line is classified by them.
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

enum class CommandId : int {
    ABOUT = 0,
    BEGIN = 1,
    BOARD = 2,
    END = 3,
    EVAL = 4,
    INFO = 5,
    PARAMS = 6,
    PLAY = 7,
    RECTSTART = 8,
    RESTART = 9,
    START = 10,
    WSTART = 11,
    WRAPPER = 12,
    SWAP2BOARD = 13,
    TAKEBACK = 14,
    TURN = 15,
    UNKNOWN = 16,
    BENCH = 17,
    YXRESULT = 18,
    YXBLOCK = 19,
    YXBLOCKRESET = 20,
    YXBLOCKUNDO = 21,
    YXBOARD = 22,
    YXHASHCLEAR = 23,
    YXNBEST = 24,
    YXQUERYDATABASEALL = 25,
    YXSETDATABASE = 26,
    YXSHOWFORBID = 27,
    YXSHOWINFO = 28,
    YXSTOP = 29,
    YXSWAP2STEP2 = 30,
};

struct CommandWord {
    std::string_view word;
    CommandId id;
};

// In the order the words are tried; the first match wins. A word matches only when a
// blank or the line's end follows it, so "YXBLOCK" does not take "YXBLOCKRESET".
inline constexpr CommandWord CommandWordTable[] = {
    {"ABOUT", CommandId::ABOUT},
    {"BEGIN", CommandId::BEGIN},
    {"BENCH", CommandId::BENCH},
    {"END", CommandId::END},
    {"EVAL", CommandId::EVAL},
    {"TURN", CommandId::TURN},
    {"TAKEBACK", CommandId::TAKEBACK},
    {"BOARD", CommandId::BOARD},
    {"PLAY", CommandId::PLAY},
    {"WSTART", CommandId::WSTART},
    {"WRAPPER", CommandId::WRAPPER},
    {"START", CommandId::START},
    {"RECTSTART", CommandId::RECTSTART},
    {"RESTART", CommandId::RESTART},
    {"INFO", CommandId::INFO},
    {"PARAMS", CommandId::PARAMS},
    {"SWAP2BOARD", CommandId::SWAP2BOARD},
    {"YXBLOCK", CommandId::YXBLOCK},
    {"YXBLOCKRESET", CommandId::YXBLOCKRESET},
    {"YXBLOCKUNDO", CommandId::YXBLOCKUNDO},
    {"YXBOARD", CommandId::YXBOARD},
    {"YXHASHCLEAR", CommandId::YXHASHCLEAR},
    {"YXNBEST", CommandId::YXNBEST},
    {"YXQUERYDATABASEALL", CommandId::YXQUERYDATABASEALL},
    {"YXRESULT", CommandId::YXRESULT},
    {"YXSETDATABASE", CommandId::YXSETDATABASE},
    {"YXSHOWFORBID", CommandId::YXSHOWFORBID},
    {"YXSHOWINFO", CommandId::YXSHOWINFO},
    {"YXSTOP", CommandId::YXSTOP},
    {"YXSWAP2STEP2", CommandId::YXSWAP2STEP2},
};

// True when `line` begins with `word` followed by the end of the line or a blank
// (0x20 only: a tab after the word does not count).
bool startsWithWord(std::string_view line, std::string_view word);

// The command of an upper-case, trimmed line; `argument` gets the rest of the line
// after the word, trimmed, or stays empty for UNKNOWN.
CommandId classifyCommand(std::string_view line, std::string& argument);

// Commands the search-mode gate lets through while a search runs.
bool passesSearchGate(CommandId id);

// The "YX" commands that switch the root board into GUI mode (all but YXRESULT).
bool marksGuiMode(CommandId id);

}  // namespace tarvex
