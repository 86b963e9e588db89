; Velmora's per-user installer. Built by cmake/packaging.cmake, which passes
;   VERSION (1.0.0), EXE (the built velmora.exe), ROOT (the source tree), OUTFILE.
; Silent use: setup.exe /S [/D=folder]; Uninstall.exe /S [/REMOVEDATA] [_?=folder] (with _?= it
; runs in place and returns only when done; the uninstall entry's quiet form does that).

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Velmora"
!define PUBLISHER "Brightloom"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\Brightloom\Velmora"
; The program's fixed window classes; its application window's title is the exe's name.
!define APP_CLASS "VelmoraApp"
!define MAIN_CLASS "VelmoraMain"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The program keeps its collections beside itself, so it lives where the user can write.
InstallDir "$LOCALAPPDATA\Programs\Velmora"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

; The names the program's own files have in its folder: the user's files there keep theirs.
!define LICENSE_FILE "Velmora License.txt"
; What installers before it named the licence; removed only when it holds our bytes.
!define OLD_LICENSE_FILE "LICENSE.txt"
; Where the program keeps its wallpaper file when the Windows folder refuses it, and its log.
!define LOCAL_DIR "$LOCALAPPDATA\Velmora"

!define MUI_ICON "${ROOT}/resources/velmora.ico"
!define MUI_UNICON "${ROOT}/resources/velmora.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ROOT}/resources/installer-side.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${ROOT}/resources/installer-side.bmp"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\velmora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Velmora now"

; Each page gives the window a caption of " " after the product's ("Velmora Setup ") just before
; its pre function, which puts the plain title back.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SetupTitle
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SetupTitle
!insertmacro MUI_PAGE_LICENSE "${ROOT}/LICENSE"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SetupTitle
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_PRE SetupTitle
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SetupTitle
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP \
  "Your collections and thumbnails stay in the program's folder unless you tick them below, so a later install finds them again."
!define MUI_PAGE_CUSTOMFUNCTION_PRE un.UninstallTitle
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.HideSpaceRequired
!insertmacro MUI_UNPAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE un.UninstallTitle
!insertmacro MUI_UNPAGE_INSTFILES
; The caption once the files are done, which the pages also set to " ".
SubCaption 4 ": Completed"
UninstallSubCaption 2 ": Completed"

!insertmacro MUI_LANGUAGE "English"

Function SetupTitle
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${PRODUCT} Setup"
FunctionEnd

Function un.UninstallTitle
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${PRODUCT} Uninstall"
FunctionEnd

; An uninstall frees space; the page's "Space required" line would say 0.0 KB.
Function un.HideSpaceRequired
  ShowWindow $mui.ComponentsPage.SpaceRequired ${SW_HIDE}
FunctionEnd

; Ends a running copy the way Exit does: a close sent to its main window saves the collections
; and ends the program. Asks to retry when a copy does not end (silently: gives up).
!macro CLOSE_RUNNING un
Function ${un}CloseRunning
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $5 0
  ${Do}
    FindWindow $0 "${APP_CLASS}" "${PRODUCT}"
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    StrCpy $1 0
    ${Do}
      FindWindow $1 "${MAIN_CLASS}" "" 0 $1
      ${If} $1 = 0
        ${Break}
      ${EndIf}
      System::Call 'user32::GetWindow(p r1, i 4) p .r2'
      ${If} $2 = $0
        ${Break}
      ${EndIf}
    ${Loop}
    StrCpy $4 1
    ${If} $1 <> 0
      System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r3) i'
      System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r3) p .r2'
      SendMessage $1 ${WM_CLOSE} 0 0 /TIMEOUT=15000
      ${If} $2 <> 0
        System::Call 'kernel32::WaitForSingleObject(p r2, i 15000) i .r4'
        System::Call 'kernel32::CloseHandle(p r2)'
      ${EndIf}
    ${Else}
      Sleep 500  ; a copy that is still starting has no main window yet
    ${EndIf}
    ${If} $4 <> 0
      IntOp $5 $5 + 1
      ${If} $5 >= 20
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
          "Velmora is still running. Choose Exit in its notification area menu, then Retry." \
          /SD IDCANCEL IDRETRY retry
        SetErrorLevel 3
        Abort "Velmora is still running."
        retry:
        StrCpy $5 0
      ${EndIf}
    ${EndIf}
  ${Loop}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

; Removes the licence an older install wrote under its old name, only when it holds exactly the
; bytes of ours: a LICENSE.txt of the user's own in the folder stays.
!macro REMOVE_OLD_LICENSE un
Function ${un}RemoveOldLicense
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  InitPluginsDir
  File "/oname=$PLUGINSDIR\license" "${ROOT}/LICENSE"
  ClearErrors
  FileOpen $0 "$INSTDIR\${OLD_LICENSE_FILE}" r
  ${IfNot} ${Errors}
    FileOpen $1 "$PLUGINSDIR\license" r
    StrCpy $4 0  ; 1: the same bytes
    ${Do}
      ClearErrors
      FileReadByte $0 $2
      ${If} ${Errors}
        ClearErrors
        FileReadByte $1 $3
        ${If} ${Errors}
          StrCpy $4 1  ; both ended together
        ${EndIf}
        ${Break}
      ${EndIf}
      FileReadByte $1 $3
      ${If} ${Errors}
      ${OrIf} $2 <> $3
        ${Break}
      ${EndIf}
    ${Loop}
    FileClose $1
    FileClose $0
    ${If} $4 = 1
      Delete "$INSTDIR\${OLD_LICENSE_FILE}"
    ${EndIf}
  ${EndIf}
  Delete "$PLUGINSDIR\license"
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro REMOVE_OLD_LICENSE ""
!insertmacro REMOVE_OLD_LICENSE "un."

; 1 on the stack when the name there is one of the program's thumbnail cache files, else 0: the
; collection name's hash (1 to 5 digits), then .thumb or .thumbmp, maybe with the .tmp of a save.
Function un.IsCacheName
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $1 0
  ${Do}
    StrCpy $2 $0 1 $1
    ${If} $2 == ""
    ${OrIf} $2 == "."
      ${Break}
    ${EndIf}
    IntOp $3 $2 + 0
    ${If} $3 != $2  ; not a digit
      StrCpy $1 6
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  StrCpy $2 $0 "" $1
  StrCpy $0 0
  ${If} $1 >= 1
  ${AndIf} $1 <= 5
    ${If} $2 == ".thumb"
    ${OrIf} $2 == ".thumbmp"
    ${OrIf} $2 == ".thumb.tmp"
    ${OrIf} $2 == ".thumbmp.tmp"
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function un.DeleteCacheFiles
  Push $0
  Push $1
  Push $2
  FindFirst $0 $1 "$INSTDIR\*.thumb*"
  ${DoWhile} $1 != ""
    Push $1
    Call un.IsCacheName
    Pop $2
    ${If} $2 = 1
      Delete "$INSTDIR\$1"
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function .onInit
  SetShellVarContext current
FunctionEnd

Section "Velmora" SecProgram
  SectionIn RO
  Call CloseRunning
  SetOutPath "$INSTDIR"
  File "/oname=velmora.exe" "${EXE}"
  File "/oname=${LICENSE_FILE}" "${ROOT}/LICENSE"
  Call RemoveOldLicense
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0 \
    SW_SHOWNORMAL "" "Changes the desktop wallpaper from your picture collections"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  ; In place (_?=), so that whoever runs it can wait for it; the folder goes after it ends.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Velmora" UnSecProgram
  SectionIn RO
  Call un.CloseRunning
  Delete "$INSTDIR\velmora.exe"
  Delete "$INSTDIR\${LICENSE_FILE}"
  Call un.RemoveOldLicense
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Velmora.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${RUN_KEY}" "Velmora"
SectionEnd

; Only the program's own files by name: the folder may hold the user's other files.
Section /o "un.Also remove my collections, thumbnails and settings" UnSecData
  Delete "$INSTDIR\VelmoraSettings.dat"
  Delete "$INSTDIR\VelmoraSettings.dat.tmp"
  Delete "$INSTDIR\VelmoraSettings.dat.bak"
  Delete "$INSTDIR\VelmoraSettings.dat.bak.tmp"
  Call un.DeleteCacheFiles
  Delete "${LOCAL_DIR}\Velmora.bmp"
  Delete "${LOCAL_DIR}\Velmora.bmp.tmp"
  Delete "${LOCAL_DIR}\velmora.log"
  Delete "${LOCAL_DIR}\velmora.log.tmp"
  RMDir "${LOCAL_DIR}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Brightloom"
SectionEnd

Section "-un.Folder"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    ; Run in place (_?=): this file is in use until the process ends. A hidden batch file removes
    ; it once it can (for up to a minute), then the folder if nothing else is left in it, then
    ; itself. It takes the folder as its argument, so it holds no text outside ASCII.
    StrCpy $0 "$TEMP\velmora-uninstall.cmd"
    FileOpen $1 $0 w
    FileWrite $1 "@echo off$\r$\nset n=0$\r$\n:retry$\r$\n"
    FileWrite $1 'del /f /q "%~1\Uninstall.exe" >nul 2>&1$\r$\n'
    FileWrite $1 'if not exist "%~1\Uninstall.exe" goto removed$\r$\n'
    FileWrite $1 "set /a n+=1$\r$\nif %n% geq 60 goto removed$\r$\n"
    FileWrite $1 "ping -n 2 127.0.0.1 >nul$\r$\ngoto retry$\r$\n:removed$\r$\n"
    FileWrite $1 'rmdir "%~1" 2>nul$\r$\ndel "%~f0"$\r$\n'
    FileClose $1
    SetOutPath "$TEMP"  ; not the folder, which a working directory would keep
    ExecShell "" '"$0"' '"$INSTDIR"' SW_HIDE
  ${EndIf}
SectionEnd

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${UnSecData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
