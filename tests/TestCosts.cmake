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
    "Shard/EditingFaultInjectionCorpus.AFailedWriteLeavesRealUnitsAsTheyWere/1=335"
    "Shard/EditingFaultInjectionCorpus.AFailedWriteLeavesRealUnitsAsTheyWere/0=260"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/2=155"
    "e2e.AddinHostWindowTest=135"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/1=125"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/3=95"
    "Shard/EditingCompileCorpus.CommandsLeaveAUnitThatCompiles/0=70"
    "e2e.AddinWiringCommandsTest=65"
    "SourceIndexerCorpus.QueriesEqualABruteForceScan=65"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/2=65"
    "TextWizardsCorpus.FormattingReservedWordsChangesOnlyTheirCaseAndIsStable=60"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/5=60"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/4=60"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/3=60"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/0=60"
    "ideexplorer_toolwindows.ToolDocksServicesTest=55"
    "desktop.DesktopScreens=55"
    "IdentifierSearchCorpus.EveryColumnIsAnAcceptedToken=55"
    "e2e.DesktopInputTest=50"
    "ideexplorer_toolwindows.ExplorerDockTest=45"
    "ideexplorer_entityinsight.EditorDecoratorTest=45"
    "Shard/EditingSweepCorpus.CommandsMakeTheirChangeOrRefuse/1=45"
    "ideexplorer_sourceindexer.SourceIndex=30"
    "ideexplorer_delphiide.JarnexStartupTest=30"
    "addin.AddinEntryTest=30"
    "ideexplorer_delphiide.JarnexExpertTest=25"
    "e2e.AddinHostTest=25"
    "wizards.WithExtractorsRealUnitsTest=20"
    "ideexplorer_toolwindows.ToolDocksSmallWindowsTest=20"
    "ideexplorer_delphiide.SettingsStoreTest=20"
    "ideexplorer_delphiide.KeymapTest=20"
    "ideexplorer_toolwindows.ToolDocksAddinTest=15"
    "ideexplorer_eventinfo.EventInfoFrameTest=15"
    "ideexplorer_editors.Styles/DesktopEditorWindows=15"
    "e2e.AddinWiringWindowsTest=15")
  string(FIND "${entry}" "=" at REVERSE)
  string(SUBSTRING "${entry}" 0 ${at} name)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${entry}" ${at} -1 cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
