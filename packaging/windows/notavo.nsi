; The Windows installer: the program folder into Program Files, Start-menu
; shortcuts for both programs, and an uninstaller that removes what was
; installed together with the logon entry the note writes at every start.
;
; makensis -DVERSION=x.y.z -DPROGRAM_DIR=<program folder> -DFILES=<list.nsh>
;          -DOUTFILE=<setup.exe> notavo.nsi
; FILES holds the removal lines for the installed files, made from the folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Notavo"
!define RUN_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Run"

Name "Notavo"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Notavo"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Notavo"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Notavo installer"
VIAddVersionKey "LegalCopyright" "Notavo"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Notavo"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${PROGRAM_DIR}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start in the program folder: the note finds its sounds
  ; through the current folder.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\Notavo"
  CreateShortcut "$SMPROGRAMS\Notavo\Notavo.lnk" "$INSTDIR\notavo.exe" "" "$INSTDIR\notavo.exe" 0
  CreateShortcut "$SMPROGRAMS\Notavo\Notavo Shape Editor.lnk" "$INSTDIR\notavo-shape-editor.exe" "" "$INSTDIR\notavo-shape-editor.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Notavo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Notavo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\notavo.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; The note registers itself to start at logon; that entry goes with it.
  DeleteRegValue HKLM "${RUN_KEY}" "Notavo"

  Delete "$SMPROGRAMS\Notavo\Notavo.lnk"
  Delete "$SMPROGRAMS\Notavo\Notavo Shape Editor.lnk"
  RMDir "$SMPROGRAMS\Notavo"

  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
