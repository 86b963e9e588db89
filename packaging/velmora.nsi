; Velmora's per-user installer. Built by cmake/packaging.cmake, which passes
;   VERSION (1.0.0), EXE (the built velmora.exe), ROOT (the source tree), OUTFILE.
; Silent use: setup.exe /S [/D=folder]; Uninstall.exe /S [/REMOVEDATA].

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

!define MUI_ICON "${ROOT}/resources/velmora.ico"
!define MUI_UNICON "${ROOT}/resources/velmora.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\velmora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Velmora now"

!insertmacro MUI_PAGE_LICENSE "${ROOT}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_NODESC
!define MUI_UNCOMPONENTSPAGE_TEXT_TOP \
  "Your collections and thumbnails stay in the program's folder unless you tick them below, so a later install finds them again."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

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

Function .onInit
  SetShellVarContext current
FunctionEnd

Section "Velmora" SecProgram
  SectionIn RO
  Call CloseRunning
  SetOutPath "$INSTDIR"
  File "/oname=velmora.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${ROOT}/LICENSE"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0 \
    SW_SHOWNORMAL "" "Changes the desktop wallpaper from your picture collections"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Velmora" UnSecProgram
  SectionIn RO
  Call un.CloseRunning
  Delete "$INSTDIR\velmora.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Velmora.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${RUN_KEY}" "Velmora"
SectionEnd

; Only the program's own files by name: the folder may hold the user's other files.
Section /o "un.Also remove my collections, thumbnails and settings" UnSecData
  Delete "$INSTDIR\VelmoraSettings.dat"
  Delete "$INSTDIR\VelmoraSettings.dat.tmp"
  Delete "$INSTDIR\*.thumb"
  Delete "$INSTDIR\*.thumbmp"
  Delete "$INSTDIR\*.thumb.tmp"
  Delete "$INSTDIR\*.thumbmp.tmp"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Brightloom"
SectionEnd

Section "-un.Folder"
  RMDir "$INSTDIR"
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
