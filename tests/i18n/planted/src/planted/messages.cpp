// Messages of each kind the catalogue check must refuse, and one it must pass.
const char* messages[] = {
    tr("a message in the sources that the catalogue lacks"),
    tr("a message whose translation is fuzzy"),
    tr("a message left untranslated"),
    tr("a message of many lines,\n"
       "the second of which is missing\n"),
    fill(tr("%1$s: a template whose translation loses its place"), name),
    tr("a message translated as it should be"),
};
