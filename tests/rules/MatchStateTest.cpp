// The match as a value: its text form round trip, the texts it refuses, the board part moved
// into a board model, and the random generator's state read and put back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameManager.h"
#include "MatchState.h"
#include "TextBoard.h"

namespace {

// A level-2 match some turns in, with every field set away from its default.
MatchState playedMatch() {
    GameGridController board;
    board.loadEmptyBoard(2);
    EXPECT_EQ(board.placeFirstPiece(6 * 13 + 6), GameGridController::Placement::Placed);
    EXPECT_TRUE(board.playComputerTurn());
    MatchState state = MatchState::of(board);
    state.turn = MatchState::Turn::Computer;
    state.guideActive = true;
    state.guideShowCount = 2;
    state.random = {0x1234, 0xabcd, 0x00ef};
    state.hasHit = true;
    state.strongOpponent = true;
    state.playerMovesMade = 3;
    state.helpUsed = true;
    return state;
}

// The same board as a two-player match on black's turn.
MatchState twoPlayerMatch() {
    MatchState state = playedMatch();
    state.turn = MatchState::Turn::Black;
    state.twoPlayers = true;
    state.strongOpponent = false;
    state.helpUsed = false;
    return state;
}

// An undo step of `match`: its board part and the rest of a turn's state, the rest the match's.
MatchState stepOf(const GameGridController& board, const MatchState& match, MatchState::Turn turn) {
    MatchState step = MatchState::of(board);
    step.turn = turn;
    step.guideActive = true;
    step.guideShowCount = 1;
    step.random = {0x0001, 0x0002, 0xbeef};
    step.playerMovesMade = 1;
    step.twoPlayers = match.twoPlayers;
    step.strongOpponent = match.strongOpponent;
    return step;
}

// playedMatch() with its undo history: the empty board, then the first piece placed.
MatchState matchWithHistory(MatchState match, MatchState::Turn second) {
    GameGridController board;
    board.loadEmptyBoard(2);
    match.undoSteps.push_back(stepOf(board, match, MatchState::Turn::Player));
    match.undoSteps.back().playerMovesMade = 0;
    board.placeFirstPiece(6 * 13 + 6);
    match.undoSteps.push_back(stepOf(board, match, second));
    match.undoSteps.back().helpUsed = true;
    return match;
}

TEST(MatchText, RoundTripsEveryField) {
    struct Case {
        MatchState state;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {playedMatch(),
         {"random 00efabcd1234\n", "turn computer\n", "players 1\nopponent strong\nwhitemoves 3\nhelp 1\n"}},
        {twoPlayerMatch(), {"turn black\n", "players 2\nopponent standard\nwhitemoves 3\nhelp 0\nrow "}},
        {matchWithHistory(playedMatch(), MatchState::Turn::Player),
         {"\nundo player 0 0 none none 1 1 beef00020001 0 0 .......",
          "\nundo player 0 0 none 84 84 1 0 1000 0 1 1 beef00020001 1 1 ....."}},
        {matchWithHistory(twoPlayerMatch(), MatchState::Turn::Black), {"\nundo black 0 0 none 84 84 1 0 1000 0 1 1 "}},
    };
    for (const Case& c : cases) {
        const std::string text = formatMatch(c.state);
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << text;
        std::string why;
        const std::optional<MatchState> back = parseMatch(text, &why);
        ASSERT_TRUE(back) << why << "\n" << text;
        EXPECT_EQ(*back, c.state);
        EXPECT_EQ(formatMatch(*back), text);
    }
}

// A file of the earlier form (no lines from "players" to "help") is a one-player match
// against the standard opponent with no help, its white moves counted from the board.
TEST(MatchText, ReadsTheEarlierFormWithWhitesMovesFromTheBoard) {
    GameGridController board;
    board.loadEmptyBoard(2);
    ASSERT_EQ(board.placeFirstPiece(6 * 13 + 6), GameGridController::Placement::Placed);  // white's move 1
    ASSERT_TRUE(board.playComputerTurn());
    struct Case {
        MatchState::Turn turn;
        int whiteMoves;
    };
    for (const Case c : {Case{MatchState::Turn::Player, 1}, Case{MatchState::Turn::Computer, 2}}) {
        MatchState state = MatchState::of(board);
        state.turn = c.turn;
        std::string text = formatMatch(state);
        const size_t from = text.find("players "), to = text.find("row ");
        text.erase(from, to - from);
        std::string why;
        const std::optional<MatchState> back = parseMatch(text, &why);
        ASSERT_TRUE(back) << why << "\n" << text;
        EXPECT_FALSE(back->twoPlayers);
        EXPECT_FALSE(back->strongOpponent);
        EXPECT_FALSE(back->helpUsed);
        EXPECT_EQ(back->playerMovesMade, c.whiteMoves);
    }
}

// Each case changes one thing in a good text; every one is refused with a reason.
TEST(MatchText, RefusesAnythingButAWholeValidMatch) {
    const std::string good = formatMatch(playedMatch());
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string firstRow = good.substr(good.find("row "), good.find('\n', good.find("row ")) - good.find("row "));
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"cut in the board", good.substr(0, good.size() - 20)},
        {"no final line end", good.substr(0, good.size() - 1)},
        {"a line more", good + "row .\n"},
        {"level 5", replaced("level 2", "level 5")},
        {"level 0", replaced("level 2", "level 0")},
        {"level 1 rows of level 2", replaced("level 2", "level 1")},
        {"unknown turn", replaced("turn computer", "turn nobody")},
        {"negative count", replaced("countstep 1", "countstep -1")},
        {"leading zero", replaced("countstep 1", "countstep 01")},
        {"hashit 2", replaced("hashit 1", "hashit 2")},
        {"move off the board", replaced("lastplayer 84 84", "lastplayer 169 84")},
        {"move of five numbers", replaced("lastplayer 84 84 1 0 1000 0", "lastplayer 84 84 1 0 1000")},
        {"scores not the board's", replaced("scores 1 1", "scores 2 1")},
        {"black to move with one player", replaced("turn computer", "turn black")},
        {"the computer to move with two players", replaced("players 1", "players 2")},
        {"three players", replaced("players 1", "players 3")},
        {"unknown opponent", replaced("opponent strong", "opponent weak")},
        {"white moves negative", replaced("whitemoves 3", "whitemoves -3")},
        {"help 2", replaced("help 1", "help 2")},
        {"a line of the play missing", replaced("whitemoves 3\n", "")},
        {"guide of one number", replaced("guide 1 2", "guide 1")},
        {"random of eleven digits", replaced("random 00efabcd1234", "random 0efabcd1234")},
        {"random in capitals", replaced("random 00efabcd1234", "random 00EFABCD1234")},
        {"a cell outside made inside", replaced(firstRow, "row ." + firstRow.substr(5))},
        {"a stray cell character", replaced(firstRow, firstRow.substr(0, firstRow.size() - 1) + "x")},
        {"a short row", replaced(firstRow, firstRow.substr(0, firstRow.size() - 1))},
        {"lines out of order", replaced("countstep 1\nhashit 1\n", "hashit 1\ncountstep 1\n")},
        {"two spaces", replaced("scores 1 1", "scores 1  1")},
    };
    ASSERT_TRUE(parseMatch(good)) << good;
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(parseMatch(c.text, &why)) << c.name << "\n" << c.text;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// A bad undo line loses the history only: the match reads without it, and the reason is
// given. A line after the board that is not an undo line still refuses the whole text.
TEST(MatchText, ABadHistoryIsLeftOutAndTheMatchKept) {
    const MatchState match = matchWithHistory(playedMatch(), MatchState::Turn::Player);
    const std::string good = formatMatch(match);
    const std::string lastUndo = good.substr(good.rfind("undo "));
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.rfind(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string tooMany = formatMatch(playedMatch());
    for (int i = 0; i <= MatchState::kMaxUndoSteps; ++i) tooMany += lastUndo;
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the computer's turn", replaced("undo player", "undo computer")},
        {"black's turn with one player", replaced("undo player", "undo black")},
        {"unknown turn", replaced("undo player", "undo nobody")},
        {"a move of five numbers", replaced("84 84 1 0 1000 0 1 1", "84 84 1 0 1000 1 1")},
        {"a move off the board", replaced("none 84 84", "none 169 84")},
        {"random of eleven digits", replaced("beef00020001 1 1", "eef00020001 1 1")},
        {"help 2", replaced("beef00020001 1 1", "beef00020001 1 2")},
        {"a cell too few", good.substr(0, good.size() - 2) + "\n"},
        {"a cell too many", good.substr(0, good.size() - 1) + ".\n"},
        {"a stray cell character", good.substr(0, good.size() - 2) + "#\n"},
        {"a word more", replaced("beef00020001 1 1 ", "beef00020001 1 1 0 ")},
        {"a line of another kind after it", good + "row .\n"},
        {"no final line end", good.substr(0, good.size() - 1)},
        {"more steps than kept", tooMany},
    };
    std::string why, historyWhy;
    ASSERT_TRUE(parseMatch(good, &why, &historyWhy)) << why;
    ASSERT_EQ(historyWhy, "");
    for (const Case& c : cases) {
        why.clear();
        historyWhy.clear();
        const std::optional<MatchState> back = parseMatch(c.text, &why, &historyWhy);
        ASSERT_TRUE(back) << c.name << ": " << why;
        EXPECT_TRUE(back->undoSteps.empty()) << c.name;
        EXPECT_FALSE(historyWhy.empty()) << c.name;
        MatchState without = match;
        without.undoSteps.clear();
        EXPECT_EQ(*back, without) << c.name;
    }
    // A line of another kind right after the board refuses the text, as before.
    EXPECT_FALSE(parseMatch(formatMatch(playedMatch()) + "undone 1\n" + lastUndo));
}

// The board part goes into a board model whole: the opponent answers there as it would have
// on the board the value was taken from.
TEST(MatchText, AppliedBoardAnswersLikeTheOriginal) {
    GameGridController original;
    original.loadEmptyBoard(3);
    ASSERT_EQ(original.placeFirstPiece(8 * 17 + 8), GameGridController::Placement::Placed);
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_TRUE(original.playComputerTurn());
        const int white = 8 * 17 + 8 + turn + 1;  // the player copies eastwards
        if (original.getValueAtIndex(white) == cell::kEmpty) original.setValueAtIndex(white, cell::kPlayer);
    }
    GameGridController copy;
    copy.loadDataLevel(1);  // anything else before
    MatchState::of(original).applyTo(copy);
    EXPECT_EQ(textboard::render(copy), textboard::render(original));
    EXPECT_EQ(copy.getCountStep(), original.getCountStep());
    EXPECT_EQ(copy.hasHit, original.hasHit);
    EXPECT_EQ(copy.lastAIMove, original.lastAIMove);
    EXPECT_EQ(copy.lastPlayerMove, original.lastPlayerMove);
    EXPECT_EQ(copy.playComputerTurn(), original.playComputerTurn());
    EXPECT_EQ(copy.lastAIMove, original.lastAIMove);
}

// Reading the state changes no draw; putting a state back repeats the draws made from it.
TEST(MatchRandom, StateReadsWithoutADrawAndRestoresTheSequence) {
    auto draws = [](int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(GameManager::RamdomNumber(1000));
        return out;
    };
    GameManager::setRandomState({0x330e, 0xabcd, 0x1234});
    const std::vector<int> plain = draws(20);

    GameManager::setRandomState({0x330e, 0xabcd, 0x1234});
    std::vector<int> read;
    MatchState::RandomState middle{};
    for (int i = 0; i < 20; ++i) {
        if (i == 7) middle = GameManager::randomState();
        const MatchState::RandomState before = GameManager::randomState();
        read.push_back(GameManager::RamdomNumber(1000));
        EXPECT_NE(GameManager::randomState(), before) << "a draw moves the state";
    }
    EXPECT_EQ(read, plain);

    GameManager::setRandomState({1, 2, 3});  // another process's generator
    GameManager::setRandomState(middle);
    EXPECT_EQ(draws(13), std::vector<int>(plain.begin() + 7, plain.end()));
}

}  // namespace

namespace {

// A run whose progress cannot be read or written saves nothing: no match either, and the
// saved one is neither offered nor touched.
TEST(MatchStoreOfARun, ARunThatWillNotSaveKeepsNoMatch) {
    using State = SettingsStore::StoredState;
    for (const State state : {State::Clean, State::Damaged, State::Unreadable, State::ReadOnly}) {
        SCOPED_TRACE(static_cast<int>(state));
        auto settings = std::make_shared<MemorySettingsStore>();
        settings->setStoredState(state, "a reason");
        auto matches = std::make_shared<MemoryMatchStore>();
        matches->saved = playedMatch();
        GameManager::setSettingsStore(settings);
        GameManager::setMatchStore(matches);
        GameManager::resetForTesting();
        GameManager::getInstance();
        const bool saves = state == State::Clean || state == State::Damaged;
        EXPECT_EQ(GameManager::getInstance()->willNotSave(), !saves);
        EXPECT_EQ(GameManager::matchStore().load().has_value(), saves);
        EXPECT_EQ(GameManager::matchStore().save(playedMatch()), saves);
        GameManager::matchStore().refuse("level 2 is locked");
        EXPECT_EQ(matches->saved.has_value(), !saves) << "the stored match was touched";
        GameManager::resetForTesting();
        GameManager::setMatchStore(nullptr);
        GameManager::setSettingsStore(nullptr);
    }
}

}  // namespace
