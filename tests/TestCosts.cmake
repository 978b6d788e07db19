# The CTest cost of the longest tests of the test programs. CTest starts the costliest tests
# first, and in a fresh build folder (no timing data of earlier runs yet) it knows no better than
# these figures: so the long tests start at once and run beside the many short ones, and a
# two-core run does not end with one long test alone. CTest reads this file after the listings
# of the programs' tests, whose own costs it replaces. Each figure is the test's seconds under
# the sanitizers on a loaded core, as a CTest run recorded them; the ordinary suites cost the
# number of their tests (KyxTestSuites.cmake), the other corpus tests KYX_CORPUS_COST, the
# tests of kyx-corpus the figure beside their add_test. A name this build does not define is
# passed over.
foreach(entry IN ITEMS
    "Shard/EditingFaultInjectionCorpus.AFailedWriteLeavesRealUnitsAsTheyWere/1=290"
    "Shard/EditingFaultInjectionCorpus.AFailedWriteLeavesRealUnitsAsTheyWere/0=225"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/2=75"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/1=70"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/3=70"
    "SourceIndexerCorpus.QueriesEqualABruteForceScan=65"
    "e2e.AddinWiringCommandsTest=65"
    "TextWizardsCorpus.FormattingReservedWordsChangesOnlyTheirCaseAndIsStable=60"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/2=55"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/5=55"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/0=55"
    "MemberCommandsCorpusTest.CommandsOnRealUnitsCompileOrRefuseUnchanged=60"
    "IdentifierSearchCorpus.EveryColumnIsAnAcceptedToken=55"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/0=50"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/4=50"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/3=50"
    "ideexplorer_entityinsight.EditorDecoratorTest=45"
    "editing.MemberLayoutTest=25"
    "e2e.AddinThemeAndKeysTest=15"
    "e2e.AddinHostWindowTest=40"
    "desktop.DesktopScreens=40"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/1=40"
    "ideexplorer_sourceindexer.SourceIndex=30"
    "e2e.DesktopInputTest=25"
    "wizards.WithExtractorsRealUnitsTest=20"
    "ideexplorer_eventinfo.EventInfoFrameTest=15"
    "ideexplorer_editors.Styles/DesktopEditorWindows=15")
  string(FIND "${entry}" "=" at REVERSE)
  string(SUBSTRING "${entry}" 0 ${at} name)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${entry}" ${at} -1 cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
