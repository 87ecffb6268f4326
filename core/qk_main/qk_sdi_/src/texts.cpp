// The inspector's texts (qk_sdi_/sdi_.h), in the catalogue's order.
#include "qk_sdi_/sdi_.h"

namespace qk_sdi_ {

// Each QK_RECORD ties one name to one Czech text, and the same name has to appear again as a row
// of kTexts below. A text that is defined here but has no row there is not reached through
// Texts(). To add a text, write the record and its row at the same place in both lists, since the
// two now run in the same order: 200 records and 200 rows.
QK_RECORD(_InstrumentInspector, "Inspektor přístroje");
QK_RECORD(_PrepareInspectorData, "Připravují se data pro inspektor");
// The _Tab_ records caption the inspector's tabs. Some texts occur under more than one name:
// "Parametry" is both this one and _Parameters, and "Lokální data" is both _Tab_LocalData and
// _LocalData. A record is therefore identified by its name and not by its text, and changing one
// caption leaves its twin as it was.
QK_RECORD(_Tab_Properties, "Parametry");
QK_RECORD(_Tab_LocalData, "Lokální data");
QK_RECORD(_Tab_Procedures, "Procedury");
QK_RECORD(_Tab_Colors, "Barvy");
QK_RECORD(_Tab_Source, "Zdrojový text");
QK_RECORD(_Tab_Help, "Nápověda");
QK_RECORD(_Inspector, "Inspektor");
QK_RECORD(_Accept, "Použít");
// The key is only part of the wording. Editing "F12" here changes what the user reads and binds no
// key, so the label and the handling of the key have to be changed together.
QK_RECORD(_AcceptTool, "Použít (F12)");
QK_RECORD(_AcceptAndClose, "Použít a uzavřít");
QK_RECORD(_Close, "Uzavřít");
QK_RECORD(_Settings, "Nastavení");
// Differs from _Settings by three plain full stops, not by the single ellipsis character. The two
// are separate records, so a new wording has to be entered in both.
QK_RECORD(_SettingsDot, "Nastavení...");
QK_RECORD(_Transparent, "Průhledné okno");
QK_RECORD(_Parameters, "Parametry");
// This "Zpět" takes back a change. _Backspace further down reads "Zpět o znak", back by one
// character, so the two must stay distinguishable when reworded.
QK_RECORD(_Undo, "Zpět");
QK_RECORD(_PrevError, "Předchozí chyba");
QK_RECORD(_NextError, "Další chyba");
QK_RECORD(_LocalData, "Lokální data");
QK_RECORD(_Procedure, "Procedura");
QK_RECORD(_Append, "Přidat");
QK_RECORD(_Remove, "Odstranit");
QK_RECORD(_SortByName, "Řadit podle jména");
QK_RECORD(_AppendProcedure, "Přidat proceduru");
QK_RECORD(_RemoveProcedure, "Odstranit proceduru");
QK_RECORD(_SortProcedures, "Řadit procedury podle jména");
QK_RECORD(_Columns, "Sloupce");
QK_RECORD(_SortDataElems, "Řadit datové elementy");
QK_RECORD(_SortKeywords, "Řadit klíčová slova");
QK_RECORD(_Reference, "Referenční popis");
QK_RECORD(_QCLMethods, "Nativní procedury");
QK_RECORD(_Update, "Opravit");
QK_RECORD(_Insert, "Vložit");
QK_RECORD(_Delete, "Smazat");
QK_RECORD(_DeleteAll, "Smazat vše");
QK_RECORD(_IndexExpression, "Index");
QK_RECORD(_GoToFirstElem, "První");
QK_RECORD(_GoToPrevElem, "Předchozí");
QK_RECORD(_GoToNextElem, "Následují");
QK_RECORD(_GoToLastElem, "Poslední");
// _AppendElem, _InsertElem and _DeleteElem repeat the texts of _Append, _Insert and _Delete word
// for word. Being records of their own, they can be worded differently for elements without
// touching the general commands.
QK_RECORD(_AppendElem, "Přidat");
QK_RECORD(_InsertElem, "Vložit");
QK_RECORD(_DeleteElem, "Smazat");
// The angle brackets set an entry that stands for an action or a state apart from a real value or
// name. _AddRepeatItem and _NewProcedureTree follow the same convention. _Undefined below has the
// same word as _CB_UNDEFINED but without brackets and with a capital, so the two are not
// interchangeable.
QK_RECORD(_CB_DELETE, "<smazat>");
QK_RECORD(_CB_UNDEFINED, "<nedefinován>");
QK_RECORD(_Property, "Parametr");
QK_RECORD(_Value, "Hodnota");
QK_RECORD(_Description, "Popis");
QK_RECORD(_KeywordOrDataElement, "Keyword/DataElement");
QK_RECORD(_InstrumentsGroup, "Skupina přístrojů");
QK_RECORD(_EditInstrumentsGroup, "Úprava společných parametrů vybraných přístrojů");
QK_RECORD(_CommonParams, "společné");
QK_RECORD(_CommonDescr, "Společné parametry přístroje");
QK_RECORD(_InstrumentName, "Jméno přístroje");
QK_RECORD(_Remark, "Poznámka");
QK_RECORD(_Bubble, "Text nápovědy");
QK_RECORD(_Owner, "Vlastník přístroje");
// One label covers two kinds of content, a timer or a time step, so a shorter wording that names
// only one of them would mislead.
QK_RECORD(_TimeStep, "Časovač nebo časový krok");
QK_RECORD(_InstrumentGroup, "Seznam skupin přístrojů, do nichž je přístroj zařazen");
QK_RECORD(_DriverException, "Výjimka od ovladače");
QK_RECORD(_InstrumentInWindow, "Přístroj v okně");
QK_RECORD(_WindowDisable, "Omezení vlastností okna");
// The compiler joins the adjacent literals into one text, and the macro still receives a single
// argument because no comma stands between them. The space before the first closing quote is
// needed: without it "v " and "závislosti" would run together as "vzávislosti". Commas inside the
// quotes do not split macro arguments.
QK_RECORD(descGravity, "Přitažlivost okrajů přístroje - ovlivní automaticky pozici nebo velikost přístroje v "
          "závislosti na změně velikosti vlastníka.");
QK_RECORD(sgrHorizontal, "Horizontální");
QK_RECORD(sgrVertical, "Vertikální");
// The wording means "leave as it is", not "none": the choice tells the user that the edge is left
// alone. A literal translation of the name would lose that.
QK_RECORD(sgrNone, "Ponechat");
QK_RECORD(sgrLeft, "Levý okraj");
QK_RECORD(sgrRight, "Pravý okraj");
// Left and right belong to the horizontal direction, top and bottom to the vertical one. "Střed"
// names no direction, so the same text fits both and should stay neutral.
QK_RECORD(sgrCenter, "Střed");
QK_RECORD(sgrTop, "Horní okraj");
QK_RECORD(sgrBottom, "Dolní okraj");
QK_RECORD(sgrPreview, "Schéma");
QK_RECORD(_WindowTitle, "Titulek okna");
QK_RECORD(_Access, "Úrovně uživatelů s povoleným přístupem");
// This and the next three texts share the pattern "Podmínka ..." and name four separate
// conditions: surfacing, submerging, visibility and selection. Visibility and surfacing are easily
// confused, so keep their words distinct.
QK_RECORD(_Ascend, "Podmínka vynoření");
QK_RECORD(_Descend, "Podmínka ponoření");
QK_RECORD(_Visibility, "Podmínka viditelnosti");
QK_RECORD(_Select, "Podmínka výběru");
// The tabulator meant here is the keyboard key that moves the selection through a panel. It has
// nothing to do with the inspector's tabs, which the texts call "záložka".
QK_RECORD(_TabSelect, "Pořadí prvku v panelu, při výběru tabelátorem");
QK_RECORD(_InstrumentPosition, "Pozice přístroje");
QK_RECORD(_InstrumentPosAndDim, "Pozice a rozměry přístroje");
QK_RECORD(_SendSameData, "Zápis shodných dat na výstupní kanály");
QK_RECORD(_StartupOptions, "Činnost přístroje při startu aplikace");
// This text and the next two detail _StartupOptions: whether procedures are activated, whether
// messages are sent during initialisation, and how outputs are written when the application
// starts.
QK_RECORD(_CallProcedures, "Aktivovat procedury při startu aplikace");
QK_RECORD(_ActivateReceivers, "Posílat zprávy během inicializace");
QK_RECORD(_OutputAction, "Způsob zápisu na výstupy při startu aplikace");
QK_RECORD(_QCLMethodParameters, "Parametry QCL metody");
QK_RECORD(_DefinedReceivers, "Seznam receiverů");
QK_RECORD(_DataElement, "Datový element");
QK_RECORD(_Undefined, "Nedefinován");
QK_RECORD(_Infinite, "Nekonečný");
QK_RECORD(_UseFixedFontDPI, "Použít pevné nastavení DPI pro písmo");
// The numbers 96 and 120 are typed into the texts. They agree with kSmallFontDPI and kLargeFontDPI
// of qk_sdiv but do not follow them, so a change of a constant needs the matching edit here.
// _CustomFont carries no number because its DPI is not fixed.
QK_RECORD(_SmallFont, "Malé (96 DPI)");
QK_RECORD(_LargeFont, "Velké (120 DPI)");
QK_RECORD(_CustomFont, "Jiné");
QK_RECORD(_FontSizeDPI, "Velikost (DPI)");
// The same wording is promised in the description of the font editors in qk_sdiv for a font text
// from which no font can be made. Keep the two in step.
QK_RECORD(_InvalidFont, "Neplatné písmo");
QK_RECORD(_Instrument, "Přístroj");
QK_RECORD(_InstrumentsList, "Seznam přístrojů");
// The flag values stay in English and in lower case although the texts around them are Czech.
// Translating them changes how a true or false value reads to the user.
QK_RECORD(_FlagTRUE, "true");
QK_RECORD(_FlagFALSE, "false");
QK_RECORD(_AddRepeatItem, "<přidat>");
QK_RECORD(_FromAccessLevel, "Od úrovně");
QK_RECORD(_ToAccessLevel, "Do úrovně");
QK_RECORD(_AccessLevelList, "Seznam úrovní");
QK_RECORD(_InvalidAccessLevelRange, "Chybný rozsah přístupových úrovní");
QK_RECORD(_SAE_ServerName, "Jméno nebo IP adresa serveru");
QK_RECORD(_SAE_ClientName, "Jméno nebo IP adresa klienta");
QK_RECORD(_SAE_Module, "Název modulu");
QK_RECORD(_SAE_Section, "Název sekce");
QK_RECORD(_SAE_ServerList, "Definované servery");
QK_RECORD(_SAE_NoOfClients, "Počet klientů");
QK_RECORD(_AAE_Permission, "Povolení přístupu");
QK_RECORD(_AAE_AccessLevel, "Přístupová práva");
QK_RECORD(_AAE_DefinedList, "Seznam");
// These four are plural nouns fit for headings, not for placing after a number. Czech changes the
// form with the count: "1 hodina", "2 hodiny", "5 hodin", so "Hodiny" joined to a number would be
// right only for some values.
QK_RECORD(_HE_Hours, "Hodiny");
QK_RECORD(_HE_Days, "Dny");
QK_RECORD(_HE_Months, "Měsíce");
QK_RECORD(_HE_Years, "Roky");
QK_RECORD(_ISB_InspectorSettings, "Nastavení inspektoru");
QK_RECORD(_ISB_AutoAccept, "Akceptovat změny při změně editovaného přístroje");
QK_RECORD(_ISB_OpenInProperties, "Po otevření inspektoru přejít do záložky Parametry");
QK_RECORD(_ISB_RememberClassSettings, "Pamatovat si nastavení pro každou třídu přístrojů");
QK_RECORD(_ISB_CellEditor3dEffect, "3D efekt při editaci parametrů");
QK_RECORD(_ISB_ShowOneSubtable, "Zobrazovat pouze jednu podtabulku");
QK_RECORD(_ISB_AutoAlignColumns, "Automaticky vyrovnávat sloupce");
QK_RECORD(_ISB_CopyData, "Kopírovat data při přidávání a vkládání");
QK_RECORD(_ISB_SampleText, "abc");
// The labels for defined and modified values speak of the text colour alone, while those for
// warnings and errors speak of text and background. The wording tells the user which colours a
// setting covers, so it has to change along with the setting.
QK_RECORD(_ISB_DefinedValue, "Barva textu definované hodnoty");
QK_RECORD(_ISB_ModifiedValue, "Barva textu právě modifikované hodnoty");
QK_RECORD(_ISB_WarningValue, "Barva textu a pozadí varování");
QK_RECORD(_ISB_ErrorValue, "Barva textu a pozadí chybně zadané hodnoty");
QK_RECORD(_ISB_DefaultSettings, "Výchozí nastavení");
QK_RECORD(_ISB_DeleteClassSettings, "Zapomenout nastavení přístrojů");
QK_RECORD(_EventProcedures, "Událostní procedury");
QK_RECORD(_UserProcedures, "Uživatelské procedury");
QK_RECORD(_NewProcedureTree, "<nová procedura>");
// Three literals form one paragraph, and each of the first two ends in a space that separates its
// last word from the next piece. The text explains that event procedures, once programmed, are
// called by the system itself. _UserProcDescription states the opposite case, where another
// procedure has to make the call, so the two should be edited as a pair.
QK_RECORD(_EventProcDescription, "Tyto procedury slouží k obsluze vzniklých událostí v přístroji. Pokud jsou naprogramovány, "
          "jsou po výskytu dané události vyvolávány přímo systémem - tedy bez nutnosti volat je z "
          "jiné procedury.");
QK_RECORD(_UserProcDescription, "Tyto procedury jsou určeny pro zápis libovolného kódu. Pokud mají být aktivovány, musí být "
          "volány z jiných procedur, ať už uživatelských nebo událostních.");
QK_RECORD(_ProcedureBrowser, "Prohlížeč procedur");
QK_RECORD(_NewProcedure, "Nová procedura");
QK_RECORD(_SystemProcedureName, "Jméno systémové procedury");
QK_RECORD(_UserProcedureName, "Jméno uživatelské procedury");
QK_RECORD(_ProcedureType, "Typ návratové hodnoty");
QK_RECORD(_ProcedureParameters, "Parametry procedury");
QK_RECORD(_ParameterName, "Jméno parametru");
QK_RECORD(_ParameterType, "Typ parametru");
QK_RECORD(_ParameterValue, "Hodnota parametru");
// Begins with a letter and so keeps the rule that _InvalidParamName states: "Param" or "Param1" is
// acceptable, "1Param" is not. A replacement should hold to the same rule.
QK_RECORD(_AutoParamName, "Param");
QK_RECORD(_ParameterRedefined, "Jméno parametru redefinováno");
// A missing name and a badly formed one have separate messages, for parameters here and for
// procedures below. An empty name belongs to this text, while a name such as "2krok" belongs to
// the one about a leading digit.
QK_RECORD(_ExpectedParamName, "Jméno parametru musí být zadáno");
QK_RECORD(_InvalidParamName, "Jméno parametru nesmí začínat číslicí");
QK_RECORD(_ExpectedProcedureName, "Jméno procedury musí být zadáno");
QK_RECORD(_InvalidProcedureName, "Jméno procedury nesmí začínat číslicí");
QK_RECORD(_Sample, "Příklad");
QK_RECORD(_SelectColor, "Výběr barvy");
QK_RECORD(_NormalColors, "Normální");
QK_RECORD(_AlternateColors, "Alternativní");
QK_RECORD(_Reset, "Obnovit");
QK_RECORD(_Default, "Standard");
QK_RECORD(_NoData, "Žádná data");
QK_RECORD(_DirSelect, "Výběr adresáře");
QK_RECORD(_FileSelect, "Výběr souboru");
QK_RECORD(_VirtualInstrumentFile, "Virtuální přístroje");
QK_RECORD(_Error, "Chyba");
QK_RECORD(_Warning, "Upozornění");
QK_RECORD(_ExpressionNotDefined, "Není definován výraz");
// Starts in lower case with an infinitive, so it reads as the tail of a sentence and not as a
// whole one. It has no leading space, so whatever is put before it must bring its own separator.
// The questions about receivers and _YouWantToRemoveProcedure also start in lower case, and the
// latter has no question mark.
QK_RECORD(_YouWantToDeleteSelectedItem, "smazat vybranou položku ?");
QK_RECORD(_InstrumentWillBeDisplayedAtDefaultMode, "Přístroj bude zobrazen ve standardním módu !");
QK_RECORD(_CantCreateSampleInstrument, "Nelze vytvořit přístroj.");
QK_RECORD(_ColorsCouldNotBeDefined, "Barvy přístroje nelze definovat !");
// Neither this text nor the next ends in a full stop or a space, so a tab name put after it needs
// a space added first. The pair differs only in direction, to a tab or from a tab.
QK_RECORD(_CantSwitchToTab, "Nelze přepnout do záložky");
QK_RECORD(_CantSwitchFromTab, "Nelze přepnout ze záložky");
QK_RECORD(_ReceiverAlreadyDefined, "Receiver je již definován !");
QK_RECORD(_YouWantToDeleteSelectedReceiver, "chcete smazat označený receiver ?");
QK_RECORD(_YouWantToDeleteAllDefinedReceivers, "chcete smazat seznam receiverů ?");
QK_RECORD(_YouWantToRemoveProcedure, "odstranit proceduru");
// The quoted word stays in English because it is the identifier the source text must contain.
// Translating it would tell the user to type the wrong word.
QK_RECORD(_Expected_identifier_procedure, "Očekáván identifikátor 'procedure'");
QK_RECORD(_Expected_procedure_name, "Očekáváno jméno procedury");
// System procedures have two fixed parts with a message each: the number and types of the
// parameters here, the name in the next record.
QK_RECORD(_CantChangeParametersOfSystemProcedure, "Není možné měnit počet nebo typ parametrů u systémové procedury");
QK_RECORD(_CantChangeNameOfSystemProcedure, "Není možné měnit jméno systémové procedury");
QK_RECORD(_ProcedureAlreadyExists, "Procedura již existuje");
// Holds no detail of the SQL failure and only sends the user to the Error entry in LogWindow, so
// the text is of use only when the detail is written there.
QK_RECORD(_SQLError_SeeLogWindow, "Chyba SQL (viz Error v LogWindow)");
QK_RECORD(_ExpressionEditor, "Editor výrazů");
QK_RECORD(_Expression, "Výraz");
QK_RECORD(_ConstantsList, "Konstanty");
QK_RECORD(_VariablesList, "Proměnné");
QK_RECORD(_ArraysList, "Pole");
QK_RECORD(_ChannelsList, "Kanály");
QK_RECORD(_NumericType, "numerické");
QK_RECORD(_NameMask, "Maska");
QK_RECORD(_Operators, "Operátory");
QK_RECORD(_Functions, "Funkce");
QK_RECORD(_NumericPad, "Klávesnice");
QK_RECORD(_Backspace, "Zpět o znak");
QK_RECORD(_AddSpace, "Mezery");
QK_RECORD(_SysVar, "Sys.var");
// The last record, and so the last row of kTexts, at index 199. Its name lacks the leading
// underscore that most others have, and the key string in the table repeats that spelling exactly.
QK_RECORD(kwBLINK_RATEc, "Frekvence blikání");

namespace {

// Each row pairs a name as a string with the record of that name, because the identifier itself
// cannot be looked up at run time. The compiler checks the record's name but not the string: a row
// with the key "_Accept" and the record _Close would build and give the wrong text. The unnamed
// namespace keeps the array private to this source, so other code reaches it through Texts().
const TTextEntry kTexts[] = {
    {"_InstrumentInspector", QK_RECORD_REF(_InstrumentInspector)},
    {"_PrepareInspectorData", QK_RECORD_REF(_PrepareInspectorData)},
    {"_Tab_Properties", QK_RECORD_REF(_Tab_Properties)},
    {"_Tab_LocalData", QK_RECORD_REF(_Tab_LocalData)},
    {"_Tab_Procedures", QK_RECORD_REF(_Tab_Procedures)},
    {"_Tab_Colors", QK_RECORD_REF(_Tab_Colors)},
    {"_Tab_Source", QK_RECORD_REF(_Tab_Source)},
    {"_Tab_Help", QK_RECORD_REF(_Tab_Help)},
    {"_Inspector", QK_RECORD_REF(_Inspector)},
    {"_Accept", QK_RECORD_REF(_Accept)},
    {"_AcceptTool", QK_RECORD_REF(_AcceptTool)},
    {"_AcceptAndClose", QK_RECORD_REF(_AcceptAndClose)},
    {"_Close", QK_RECORD_REF(_Close)},
    {"_Settings", QK_RECORD_REF(_Settings)},
    {"_SettingsDot", QK_RECORD_REF(_SettingsDot)},
    {"_Transparent", QK_RECORD_REF(_Transparent)},
    {"_Parameters", QK_RECORD_REF(_Parameters)},
    {"_Undo", QK_RECORD_REF(_Undo)},
    {"_PrevError", QK_RECORD_REF(_PrevError)},
    {"_NextError", QK_RECORD_REF(_NextError)},
    {"_LocalData", QK_RECORD_REF(_LocalData)},
    {"_Procedure", QK_RECORD_REF(_Procedure)},
    {"_Append", QK_RECORD_REF(_Append)},
    {"_Remove", QK_RECORD_REF(_Remove)},
    {"_SortByName", QK_RECORD_REF(_SortByName)},
    {"_AppendProcedure", QK_RECORD_REF(_AppendProcedure)},
    {"_RemoveProcedure", QK_RECORD_REF(_RemoveProcedure)},
    {"_SortProcedures", QK_RECORD_REF(_SortProcedures)},
    {"_Columns", QK_RECORD_REF(_Columns)},
    {"_SortDataElems", QK_RECORD_REF(_SortDataElems)},
    {"_SortKeywords", QK_RECORD_REF(_SortKeywords)},
    {"_Reference", QK_RECORD_REF(_Reference)},
    {"_QCLMethods", QK_RECORD_REF(_QCLMethods)},
    {"_Update", QK_RECORD_REF(_Update)},
    {"_Insert", QK_RECORD_REF(_Insert)},
    {"_Delete", QK_RECORD_REF(_Delete)},
    {"_DeleteAll", QK_RECORD_REF(_DeleteAll)},
    {"_IndexExpression", QK_RECORD_REF(_IndexExpression)},
    {"_GoToFirstElem", QK_RECORD_REF(_GoToFirstElem)},
    {"_GoToPrevElem", QK_RECORD_REF(_GoToPrevElem)},
    {"_GoToNextElem", QK_RECORD_REF(_GoToNextElem)},
    {"_GoToLastElem", QK_RECORD_REF(_GoToLastElem)},
    {"_AppendElem", QK_RECORD_REF(_AppendElem)},
    {"_InsertElem", QK_RECORD_REF(_InsertElem)},
    {"_DeleteElem", QK_RECORD_REF(_DeleteElem)},
    {"_CB_DELETE", QK_RECORD_REF(_CB_DELETE)},
    {"_CB_UNDEFINED", QK_RECORD_REF(_CB_UNDEFINED)},
    {"_Property", QK_RECORD_REF(_Property)},
    {"_Value", QK_RECORD_REF(_Value)},
    {"_Description", QK_RECORD_REF(_Description)},
    {"_KeywordOrDataElement", QK_RECORD_REF(_KeywordOrDataElement)},
    {"_InstrumentsGroup", QK_RECORD_REF(_InstrumentsGroup)},
    {"_EditInstrumentsGroup", QK_RECORD_REF(_EditInstrumentsGroup)},
    {"_CommonParams", QK_RECORD_REF(_CommonParams)},
    {"_CommonDescr", QK_RECORD_REF(_CommonDescr)},
    {"_InstrumentName", QK_RECORD_REF(_InstrumentName)},
    {"_Remark", QK_RECORD_REF(_Remark)},
    {"_Bubble", QK_RECORD_REF(_Bubble)},
    {"_Owner", QK_RECORD_REF(_Owner)},
    {"_TimeStep", QK_RECORD_REF(_TimeStep)},
    {"_InstrumentGroup", QK_RECORD_REF(_InstrumentGroup)},
    {"_DriverException", QK_RECORD_REF(_DriverException)},
    {"_InstrumentInWindow", QK_RECORD_REF(_InstrumentInWindow)},
    {"_WindowDisable", QK_RECORD_REF(_WindowDisable)},
    {"descGravity", QK_RECORD_REF(descGravity)},
    {"sgrHorizontal", QK_RECORD_REF(sgrHorizontal)},
    {"sgrVertical", QK_RECORD_REF(sgrVertical)},
    {"sgrNone", QK_RECORD_REF(sgrNone)},
    {"sgrLeft", QK_RECORD_REF(sgrLeft)},
    {"sgrRight", QK_RECORD_REF(sgrRight)},
    {"sgrCenter", QK_RECORD_REF(sgrCenter)},
    {"sgrTop", QK_RECORD_REF(sgrTop)},
    {"sgrBottom", QK_RECORD_REF(sgrBottom)},
    {"sgrPreview", QK_RECORD_REF(sgrPreview)},
    {"_WindowTitle", QK_RECORD_REF(_WindowTitle)},
    {"_Access", QK_RECORD_REF(_Access)},
    {"_Ascend", QK_RECORD_REF(_Ascend)},
    {"_Descend", QK_RECORD_REF(_Descend)},
    {"_Visibility", QK_RECORD_REF(_Visibility)},
    {"_Select", QK_RECORD_REF(_Select)},
    {"_TabSelect", QK_RECORD_REF(_TabSelect)},
    {"_InstrumentPosition", QK_RECORD_REF(_InstrumentPosition)},
    {"_InstrumentPosAndDim", QK_RECORD_REF(_InstrumentPosAndDim)},
    {"_SendSameData", QK_RECORD_REF(_SendSameData)},
    {"_StartupOptions", QK_RECORD_REF(_StartupOptions)},
    {"_CallProcedures", QK_RECORD_REF(_CallProcedures)},
    {"_ActivateReceivers", QK_RECORD_REF(_ActivateReceivers)},
    {"_OutputAction", QK_RECORD_REF(_OutputAction)},
    {"_QCLMethodParameters", QK_RECORD_REF(_QCLMethodParameters)},
    {"_DefinedReceivers", QK_RECORD_REF(_DefinedReceivers)},
    {"_DataElement", QK_RECORD_REF(_DataElement)},
    {"_Undefined", QK_RECORD_REF(_Undefined)},
    {"_Infinite", QK_RECORD_REF(_Infinite)},
    {"_UseFixedFontDPI", QK_RECORD_REF(_UseFixedFontDPI)},
    {"_SmallFont", QK_RECORD_REF(_SmallFont)},
    {"_LargeFont", QK_RECORD_REF(_LargeFont)},
    {"_CustomFont", QK_RECORD_REF(_CustomFont)},
    {"_FontSizeDPI", QK_RECORD_REF(_FontSizeDPI)},
    {"_InvalidFont", QK_RECORD_REF(_InvalidFont)},
    {"_Instrument", QK_RECORD_REF(_Instrument)},
    {"_InstrumentsList", QK_RECORD_REF(_InstrumentsList)},
    {"_FlagTRUE", QK_RECORD_REF(_FlagTRUE)},
    {"_FlagFALSE", QK_RECORD_REF(_FlagFALSE)},
    {"_AddRepeatItem", QK_RECORD_REF(_AddRepeatItem)},
    {"_FromAccessLevel", QK_RECORD_REF(_FromAccessLevel)},
    {"_ToAccessLevel", QK_RECORD_REF(_ToAccessLevel)},
    {"_AccessLevelList", QK_RECORD_REF(_AccessLevelList)},
    {"_InvalidAccessLevelRange", QK_RECORD_REF(_InvalidAccessLevelRange)},
    {"_SAE_ServerName", QK_RECORD_REF(_SAE_ServerName)},
    {"_SAE_ClientName", QK_RECORD_REF(_SAE_ClientName)},
    {"_SAE_Module", QK_RECORD_REF(_SAE_Module)},
    {"_SAE_Section", QK_RECORD_REF(_SAE_Section)},
    {"_SAE_ServerList", QK_RECORD_REF(_SAE_ServerList)},
    {"_SAE_NoOfClients", QK_RECORD_REF(_SAE_NoOfClients)},
    {"_AAE_Permission", QK_RECORD_REF(_AAE_Permission)},
    {"_AAE_AccessLevel", QK_RECORD_REF(_AAE_AccessLevel)},
    {"_AAE_DefinedList", QK_RECORD_REF(_AAE_DefinedList)},
    {"_HE_Hours", QK_RECORD_REF(_HE_Hours)},
    {"_HE_Days", QK_RECORD_REF(_HE_Days)},
    {"_HE_Months", QK_RECORD_REF(_HE_Months)},
    {"_HE_Years", QK_RECORD_REF(_HE_Years)},
    {"_ISB_InspectorSettings", QK_RECORD_REF(_ISB_InspectorSettings)},
    {"_ISB_AutoAccept", QK_RECORD_REF(_ISB_AutoAccept)},
    {"_ISB_OpenInProperties", QK_RECORD_REF(_ISB_OpenInProperties)},
    {"_ISB_RememberClassSettings", QK_RECORD_REF(_ISB_RememberClassSettings)},
    {"_ISB_CellEditor3dEffect", QK_RECORD_REF(_ISB_CellEditor3dEffect)},
    {"_ISB_ShowOneSubtable", QK_RECORD_REF(_ISB_ShowOneSubtable)},
    {"_ISB_AutoAlignColumns", QK_RECORD_REF(_ISB_AutoAlignColumns)},
    {"_ISB_CopyData", QK_RECORD_REF(_ISB_CopyData)},
    {"_ISB_SampleText", QK_RECORD_REF(_ISB_SampleText)},
    {"_ISB_DefinedValue", QK_RECORD_REF(_ISB_DefinedValue)},
    {"_ISB_ModifiedValue", QK_RECORD_REF(_ISB_ModifiedValue)},
    {"_ISB_WarningValue", QK_RECORD_REF(_ISB_WarningValue)},
    {"_ISB_ErrorValue", QK_RECORD_REF(_ISB_ErrorValue)},
    {"_ISB_DefaultSettings", QK_RECORD_REF(_ISB_DefaultSettings)},
    {"_ISB_DeleteClassSettings", QK_RECORD_REF(_ISB_DeleteClassSettings)},
    {"_EventProcedures", QK_RECORD_REF(_EventProcedures)},
    {"_UserProcedures", QK_RECORD_REF(_UserProcedures)},
    {"_NewProcedureTree", QK_RECORD_REF(_NewProcedureTree)},
    {"_EventProcDescription", QK_RECORD_REF(_EventProcDescription)},
    {"_UserProcDescription", QK_RECORD_REF(_UserProcDescription)},
    {"_ProcedureBrowser", QK_RECORD_REF(_ProcedureBrowser)},
    {"_NewProcedure", QK_RECORD_REF(_NewProcedure)},
    {"_SystemProcedureName", QK_RECORD_REF(_SystemProcedureName)},
    {"_UserProcedureName", QK_RECORD_REF(_UserProcedureName)},
    {"_ProcedureType", QK_RECORD_REF(_ProcedureType)},
    {"_ProcedureParameters", QK_RECORD_REF(_ProcedureParameters)},
    {"_ParameterName", QK_RECORD_REF(_ParameterName)},
    {"_ParameterType", QK_RECORD_REF(_ParameterType)},
    {"_ParameterValue", QK_RECORD_REF(_ParameterValue)},
    {"_AutoParamName", QK_RECORD_REF(_AutoParamName)},
    {"_ParameterRedefined", QK_RECORD_REF(_ParameterRedefined)},
    {"_ExpectedParamName", QK_RECORD_REF(_ExpectedParamName)},
    {"_InvalidParamName", QK_RECORD_REF(_InvalidParamName)},
    {"_ExpectedProcedureName", QK_RECORD_REF(_ExpectedProcedureName)},
    {"_InvalidProcedureName", QK_RECORD_REF(_InvalidProcedureName)},
    {"_Sample", QK_RECORD_REF(_Sample)},
    {"_SelectColor", QK_RECORD_REF(_SelectColor)},
    {"_NormalColors", QK_RECORD_REF(_NormalColors)},
    {"_AlternateColors", QK_RECORD_REF(_AlternateColors)},
    {"_Reset", QK_RECORD_REF(_Reset)},
    {"_Default", QK_RECORD_REF(_Default)},
    {"_NoData", QK_RECORD_REF(_NoData)},
    {"_DirSelect", QK_RECORD_REF(_DirSelect)},
    {"_FileSelect", QK_RECORD_REF(_FileSelect)},
    {"_VirtualInstrumentFile", QK_RECORD_REF(_VirtualInstrumentFile)},
    {"_Error", QK_RECORD_REF(_Error)},
    {"_Warning", QK_RECORD_REF(_Warning)},
    {"_ExpressionNotDefined", QK_RECORD_REF(_ExpressionNotDefined)},
    {"_YouWantToDeleteSelectedItem", QK_RECORD_REF(_YouWantToDeleteSelectedItem)},
    {"_InstrumentWillBeDisplayedAtDefaultMode", QK_RECORD_REF(_InstrumentWillBeDisplayedAtDefaultMode)},
    {"_CantCreateSampleInstrument", QK_RECORD_REF(_CantCreateSampleInstrument)},
    {"_ColorsCouldNotBeDefined", QK_RECORD_REF(_ColorsCouldNotBeDefined)},
    {"_CantSwitchToTab", QK_RECORD_REF(_CantSwitchToTab)},
    {"_CantSwitchFromTab", QK_RECORD_REF(_CantSwitchFromTab)},
    {"_ReceiverAlreadyDefined", QK_RECORD_REF(_ReceiverAlreadyDefined)},
    {"_YouWantToDeleteSelectedReceiver", QK_RECORD_REF(_YouWantToDeleteSelectedReceiver)},
    {"_YouWantToDeleteAllDefinedReceivers", QK_RECORD_REF(_YouWantToDeleteAllDefinedReceivers)},
    {"_YouWantToRemoveProcedure", QK_RECORD_REF(_YouWantToRemoveProcedure)},
    {"_Expected_identifier_procedure", QK_RECORD_REF(_Expected_identifier_procedure)},
    {"_Expected_procedure_name", QK_RECORD_REF(_Expected_procedure_name)},
    {"_CantChangeParametersOfSystemProcedure", QK_RECORD_REF(_CantChangeParametersOfSystemProcedure)},
    {"_CantChangeNameOfSystemProcedure", QK_RECORD_REF(_CantChangeNameOfSystemProcedure)},
    {"_ProcedureAlreadyExists", QK_RECORD_REF(_ProcedureAlreadyExists)},
    {"_SQLError_SeeLogWindow", QK_RECORD_REF(_SQLError_SeeLogWindow)},
    {"_ExpressionEditor", QK_RECORD_REF(_ExpressionEditor)},
    {"_Expression", QK_RECORD_REF(_Expression)},
    {"_ConstantsList", QK_RECORD_REF(_ConstantsList)},
    {"_VariablesList", QK_RECORD_REF(_VariablesList)},
    {"_ArraysList", QK_RECORD_REF(_ArraysList)},
    {"_ChannelsList", QK_RECORD_REF(_ChannelsList)},
    {"_NumericType", QK_RECORD_REF(_NumericType)},
    {"_NameMask", QK_RECORD_REF(_NameMask)},
    {"_Operators", QK_RECORD_REF(_Operators)},
    {"_Functions", QK_RECORD_REF(_Functions)},
    {"_NumericPad", QK_RECORD_REF(_NumericPad)},
    {"_Backspace", QK_RECORD_REF(_Backspace)},
    {"_AddSpace", QK_RECORD_REF(_AddSpace)},
    {"_SysVar", QK_RECORD_REF(_SysVar)},
    {"kwBLINK_RATEc", QK_RECORD_REF(kwBLINK_RATEc)},
};

}  // namespace

// Hands out the whole table: the return value points to the first row and count receives the
// number of rows. Whatever count held before is overwritten. The table has no closing row, so a
// caller must stop at count; valid indexes run from 0 to count - 1.
const TTextEntry* Texts(std::uint32_t& count) {
  // The count follows from the array itself, so a new row needs no number changed. With 200 rows
  // of, say, 16 bytes each, 3200 / 16 gives 200. The division works only while kTexts is a true
  // array in scope here; on a pointer, sizeof would give the size of the pointer. The cast narrows
  // the size_t result to the type of the parameter.
  count = static_cast<std::uint32_t>(sizeof kTexts / sizeof kTexts[0]);
  // The array turns into a pointer to its first row. It has static storage, so the pointer stays
  // valid after the return, and the caller must neither free nor modify what it points to.
  return kTexts;
}

}  // namespace qk_sdi_
