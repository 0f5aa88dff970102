# The layers: which folder may include headers from which. Each row is a
# folder (under src/, or a program under apps/ and tools/), a colon, and the
# folders below it that it may include; its own headers are always allowed.
# A subfolder is a layer of its own. The test layering_include_edges fails
# on any include this table does not allow, and on any folder it lacks.
set(QUIZROOM_LAYERS
    # Plain data and the platform interfaces: they include nothing of ours.
    "core:"
    "screen:"
    "sound:"
    # The real terminal and the real audio, each over its interface.
    "screen/platform: screen"
    "sound/platform: sound"
    # The context of one run, and the drawing every screen shares.
    "game: core screen"
    "layout: game core screen"
    "input: layout game core screen sound"
    # The stages.
    "play: input layout game core screen sound"
    "recovery: play input layout game core screen"
    "questions: recovery layout game core screen"
    "setup: input layout game core screen"
    "results: input layout game core screen"
    "presentation: input layout game core screen sound"
    "flow: presentation setup questions play results input layout game core screen sound"
    # The programs.
    "apps/quizroom: flow questions game screen/platform sound/platform"
    "tools/quizroom-bank: questions"
)
