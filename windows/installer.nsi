; The Windows installer, built by windows/dist.sh with NSIS's makensis:
;   makensis -DSTAGE=FOLDER -DOUTFILE=SETUP.exe -DVERSION=X.Y.Z -DICON=ICON.ico installer.nsi
; FOLDER is the program's folder as the zip archive holds it. The installer puts it into
; %LOCALAPPDATA%\Programs\Pelkar Editor for the installing user (no administrator rights), or
; into Program Files for all users when asked (page, or /AllUsers), writes the marker file
; "installed" beside the programs (so that the editor keeps its levels in Documents\Pelkar
; Levels), a Start menu entry, the .pkr file type of the installing user, the Apps & features
; entry, and the tool's folder on the user's PATH when chosen (component, or /AddToPath).
; Silent with /S, the folder with /D=FOLDER (last, unquoted).
; "setup" in the installer's name (warning 9000) is its name on purpose.
!pragma warning disable 9000
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NAME "Pelkar Editor"
!define PUBLISHER "The Pelkar_Editor developers"
!define PROGRAM "pelkar-editor.exe"
!define TOOL "pelkar-level.exe"
!define PROGID "PelkarEditor.Level"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PelkarEditor"
!define ENVIRONMENT "Environment"
!define SHCNE_ASSOCCHANGED 0x08000000

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include StrFunc.nsh
!include WinMessages.nsh
${StrStr}
${UnStrRep}

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

Var AllUsers        ; "1" when installing for all users
Var UserFolder      ; the folder of an install for the current user: its earlier one or the default
Var AllUsersFolder  ; the same for all users
Var ModeDialog
Var OnlyMeButton
Var AllUsersButton

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${NAME}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Stops (with the installer's or uninstaller's message) while the program named on the stack
; runs from $INSTDIR: a running .exe cannot be opened for writing, and it is never replaced or
; removed under itself. Asks to close it and retry; silent, or cancelled, fails (exit code 2).
!macro REFUSE_WHILE_RUNNING un
Function ${un}RefuseWhileRunning
    Exch $0
    Push $1
    retry:
    ${If} ${FileExists} "$INSTDIR\$0"
        ClearErrors
        FileOpen $1 "$INSTDIR\$0" a
        ${If} ${Errors}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "$INSTDIR\$0 is running.$\r$\nClose it, then press Retry." /SD IDCANCEL IDRETRY retry
            SetErrorLevel 2
            Abort "$INSTDIR\$0 is running: close it and try again."
        ${EndIf}
        FileClose $1
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

Section "${NAME} and pelkar-level" SectionProgram
    SectionIn RO
    Push "${PROGRAM}"
    Call RefuseWhileRunning
    Push "${TOOL}"
    Call RefuseWhileRunning
    SetOutPath "$INSTDIR"
    File "${STAGE}\${PROGRAM}"
    File "${STAGE}\${TOOL}"
    File "${STAGE}\README.md"
    File "${STAGE}\LICENSE"
    File /oname=installed "${MARKER}"
    SetOutPath "$INSTDIR\licences"
    File "${STAGE}\licences\*.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcut starts in the program's folder.
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

    WriteRegStr HKCU "${CLASSES}\.pkr" "" "${PROGID}"
    WriteRegStr HKCU "${CLASSES}\.pkr\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Pelkar level"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\${PROGRAM},0"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

    ; SHCTX: HKCU for the current user, HKLM for all users.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The user's own PATH (HKCU\Environment), changed only where it can be read whole: NSIS strings
; hold ${NSIS_MAX_STRLEN} characters, and a longer PATH is left as it is rather than cut.
Section /o "Add pelkar-level to my PATH" SectionPath
    ClearErrors
    ReadRegStr $0 HKCU "${ENVIRONMENT}" "Path"
    ${If} ${Errors}
    ${AndIf} $0 == ""
        Call PathValueExists
        Pop $1
        ${If} $1 == 1
            MessageBox MB_ICONEXCLAMATION|MB_OK \
                "Your PATH is too long to change here; add $INSTDIR to it yourself." /SD IDOK
            Return
        ${EndIf}
    ${EndIf}
    ${StrStr} $1 ";$0;" ";$INSTDIR;"
    ${If} $1 != ""
        Return
    ${EndIf}
    ${If} $0 == ""
        StrCpy $0 "$INSTDIR"
    ${Else}
        StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    StrLen $1 $0
    ${If} $1 >= ${NSIS_MAX_STRLEN}
        MessageBox MB_ICONEXCLAMATION|MB_OK \
            "Your PATH is too long to change here; add $INSTDIR to it yourself." /SD IDOK
        Return
    ${EndIf}
    WriteRegExpandStr HKCU "${ENVIRONMENT}" "Path" "$0"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

; Pushes 1 when HKCU\Environment has a value named Path, else 0.
Function PathValueExists
    Push $0
    Push $1
    StrCpy $1 0
    ${Do}
        ClearErrors
        EnumRegValue $0 HKCU "${ENVIRONMENT}" $1
        ${If} ${Errors}
        ${OrIf} $0 == ""
            StrCpy $0 0
            ${Break}
        ${EndIf}
        ${If} $0 == "Path"
            StrCpy $0 1
            ${Break}
        ${EndIf}
        IntOp $1 $1 + 1
    ${Loop}
    Pop $1
    Exch $0
FunctionEnd

; Pushes 1 when this process may write for all users (it runs as an administrator).
!macro MAY_INSTALL_FOR_ALL_USERS un
Function ${un}MayInstallForAllUsers
    UserInfo::GetAccountType
    Exch $0
    ${If} $0 == "Admin"
        StrCpy $0 1
    ${Else}
        StrCpy $0 0
    ${EndIf}
    Exch $0
FunctionEnd
!macroend
!insertmacro MAY_INSTALL_FOR_ALL_USERS ""
!insertmacro MAY_INSTALL_FOR_ALL_USERS "un."

Function UseAllUsers
    StrCpy $AllUsers 1
    SetShellVarContext all
    ${If} $INSTDIR == $UserFolder
        StrCpy $INSTDIR $AllUsersFolder
    ${EndIf}
FunctionEnd

Function UseCurrentUser
    StrCpy $AllUsers ""
    SetShellVarContext current
    ${If} $INSTDIR == $AllUsersFolder
        StrCpy $INSTDIR $UserFolder
    ${EndIf}
FunctionEnd


Function .onInit
    SetShellVarContext current
    StrCpy $UserFolder "$LOCALAPPDATA\Programs\${NAME}"
    StrCpy $AllUsersFolder "$PROGRAMFILES64\${NAME}"
    ; Installing over an earlier version: into its folder, with its choice of users.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == $UserFolder
        ${If} $0 != ""
            StrCpy $INSTDIR $0
        ${EndIf}
        ${If} $0 == ""
        ${AndIf} $1 != ""
            StrCpy $INSTDIR $1
            StrCpy $AllUsers 1
        ${EndIf}
    ${EndIf}
    ${If} $0 != ""
        StrCpy $UserFolder $0
    ${EndIf}
    ${If} $1 != ""
        StrCpy $AllUsersFolder $1
    ${EndIf}

    ${GetParameters} $2
    ClearErrors
    ${GetOptions} $2 "/AllUsers" $3
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $2 "/CurrentUser" $3
    ${IfNot} ${Errors}
        StrCpy $AllUsers ""
    ${EndIf}
    ClearErrors
    ${GetOptions} $2 "/AddToPath" $3
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionPath}
    ${EndIf}

    ${If} $AllUsers == 1
        Call MayInstallForAllUsers
        Pop $0
        ${If} $0 != 1
        ${AndIf} ${Silent}
            SetErrorLevel 2
            Abort
        ${EndIf}
        Call UseAllUsers
    ${Else}
        Call UseCurrentUser
    ${EndIf}
FunctionEnd

Function ModePage
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom to install ${NAME}."
    nsDialogs::Create 1018
    Pop $ModeDialog
    ${NSD_CreateLabel} 0 0 100% 20u "Install ${NAME} for:"
    Pop $0
    ${NSD_CreateRadioButton} 10u 24u 100% 12u "Only &me (no administrator rights needed)"
    Pop $OnlyMeButton
    ${NSD_CreateRadioButton} 10u 40u 100% 12u "&All users of this computer (into Program Files)"
    Pop $AllUsersButton
    ${NSD_CreateLabel} 0 64u 100% 36u "Installing for all users needs administrator rights: start the installer with $\"Run as administrator$\" for it. Levels are kept in each user's Documents\Pelkar Levels either way."
    Pop $0
    ${If} $AllUsers == 1
        ${NSD_Check} $AllUsersButton
    ${Else}
        ${NSD_Check} $OnlyMeButton
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $AllUsersButton $0
    ${If} $0 == ${BST_CHECKED}
        Call MayInstallForAllUsers
        Pop $0
        ${If} $0 != 1
            MessageBox MB_ICONEXCLAMATION|MB_OK \
                "Installing for all users needs administrator rights.$\r$\nStart the installer with $\"Run as administrator$\", or install only for yourself."
            Abort
        ${EndIf}
        Call UseAllUsers
    ${Else}
        Call UseCurrentUser
    ${EndIf}
FunctionEnd

; An install for all users (its entry is in HKLM) is removed only by an administrator.
Function un.onInit
    SetShellVarContext current
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        Call un.MayInstallForAllUsers
        Pop $0
        ${If} $0 != 1
            MessageBox MB_ICONEXCLAMATION|MB_OK \
                "${NAME} is installed for all users: start the uninstaller with $\"Run as administrator$\" to remove it." \
                /SD IDOK
            SetErrorLevel 2
            Abort
        ${EndIf}
        SetShellVarContext all
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Push "${PROGRAM}"
    Call un.RefuseWhileRunning
    Push "${TOOL}"
    Call un.RefuseWhileRunning
    ; Only the installed files: levels saved anywhere, even here, stay.
    Delete "$INSTDIR\${PROGRAM}"
    Delete "$INSTDIR\${TOOL}"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\LICENSE"
    Delete "$INSTDIR\installed"
    Delete "$INSTDIR\licences\*.txt"
    RMDir "$INSTDIR\licences"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The editor's state folder of the user, only when empty: recovery copies of unsaved work are
    ; the user's, as levels are.
    ReadEnvStr $0 LOCALAPPDATA
    ${If} $0 != ""
        RMDir "$0\pelkar-editor"
    ${EndIf}
    Delete "$SMPROGRAMS\${NAME}.lnk"

    ReadRegStr $0 HKCU "${CLASSES}\.pkr" ""
    ${If} $0 == "${PROGID}"
        DeleteRegValue HKCU "${CLASSES}\.pkr" ""
    ${EndIf}
    DeleteRegValue HKCU "${CLASSES}\.pkr\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.pkr\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.pkr"
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

    ; The folder out of the user's PATH, where the PATH could be read whole.
    ClearErrors
    ReadRegStr $0 HKCU "${ENVIRONMENT}" "Path"
    ${IfNot} ${Errors}
        ${UnStrRep} $1 ";$0;" ";$INSTDIR;" ";"
        ${If} $1 != ";$0;"
            ; Without the ; added at both ends.
            StrCpy $1 $1 "" 1
            StrCpy $1 $1 -1
            ${If} $1 == ""
                DeleteRegValue HKCU "${ENVIRONMENT}" "Path"
            ${Else}
                WriteRegExpandStr HKCU "${ENVIRONMENT}" "Path" "$1"
            ${EndIf}
            SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
        ${EndIf}
    ${EndIf}

    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
