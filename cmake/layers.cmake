# The layers: which folder may include headers from which. Each row is a
# folder (under src/, or a program under apps/ and tools/), a colon, and the
# folders below it that it may include; its own headers are always allowed.
# A subfolder is a layer of its own. The build links each folder's library
# with the libraries of the folders its row names (CMakeLists.txt,
# quizroom_library), and the test layering_include_edges fails on any include
# this table does not allow, and on any folder it lacks.
set(QUIZROOM_LAYERS
    # The message catalogue, below everything: every folder may include it
    # (QUIZROOM_LAYERS_EVERYWHERE).
    "i18n:"
    # Plain data and the platform interfaces: they include nothing of ours
    # but the character set.
    "screen/charset:"
    "core:"
    "screen: screen/charset"
    "sound:"
    # The real terminal and the real audio, each over its interface.
    "screen/platform: screen screen/charset"
    "sound/platform: sound core"
    # The room's server and the console it wakes.
    "room/platform: room core screen/platform screen screen/charset"
    # The page's console and sound.
    "screen/web: screen screen/charset"
    "sound/web: sound"
    # The context of one run, and the drawing every screen shares.
    "game: core screen"
    # The wrapping rule of the layout, pure: the bank tool measures with it.
    "layout/wrapping:"
    "layout: layout/wrapping game core screen screen/charset"
    "input: layout game core screen screen/charset sound"
    # The judging of answers and the bank's formats: pure, shared by the game
    # and the bank tool.
    "play/judging:"
    "questions/format: layout/wrapping screen/charset"
    # The stages.
    "play: play/judging input layout layout/wrapping game core screen screen/charset sound"
    "recovery: play input layout game core screen"
    "questions: questions/format recovery layout game core screen"
    # The bank's files on this machine, for the programs alone.
    "questions/platform: questions"
    "setup: input layout game core screen"
    "results: input layout game core screen screen/charset"
    "presentation: input layout game core screen screen/charset sound"
    # The room of phones: its rules, state and page, pure; the screen that
    # shows how to join it.
    "room: core screen screen/charset"
    "join: room input layout game core screen screen/charset"
    "flow: presentation setup questions play results input layout game core screen sound"
    # The programs.
    "apps/quizroom: flow join questions questions/platform game room room/platform screen/platform sound/platform"
    "apps/quizroom-web: flow questions questions/format questions/platform questions/tool game core screen screen/charset screen/web sound sound/web"
    # The bank tool's commands, over nothing of the game but the pure layers.
    "questions/tool: questions/format play/judging"
    "tools/quizroom-bank: questions/tool"
)
# Folders every row may include, as if each named them.
set(QUIZROOM_LAYERS_EVERYWHERE i18n)
