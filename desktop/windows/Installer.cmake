# The installer: CPack's NSIS template, changed so that a user without administrator rights
# installs for themselves (into their own programs folder, entries under HKCU) and an
# administrator for all users, or for themselves with /CurrentUser; an older version is
# uninstalled first; neither the installer nor the uninstaller changes anything while the
# program runs (interactively they ask to close it, silently they exit with status 2).
set(template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${template} nsis)

# Replaces OLD by NEW in the template, which must hold OLD.
function(cuberoot_nsis_patch old new)
    string(FIND "${nsis}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${template} has changed: no '${old}' in it")
    endif()
    string(REPLACE "${old}" "${new}" nsis "${nsis}")
    set(nsis "${nsis}" PARENT_SCOPE)
endfunction()

# A 64-bit Unicode installer, where Debian's NSIS makes 32-bit ones by default. Its target comes
# before any other statement: after them, NSIS 3.12 (Debian unstable) takes $PROGRAMFILES64 as
# Program Files (x86) all through, and the program would be installed there.
cuberoot_nsis_patch("; CPack install script designed for a nmake build
" "; CPack install script designed for a nmake build
  Unicode true
  Target amd64-unicode
")

set(uninstall_keys "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
set(key "${uninstall_keys}\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@")

cuberoot_nsis_patch("RequestExecutionLevel admin" "RequestExecutionLevel highest
  !include FileFunc.nsh

; Returns once the program in folder $R8 is not running (Windows refuses to open a running
; program for writing). Interactively asks to close it; silently, and when the user cancels,
; the installer or uninstaller ends there with status 2, nothing changed.
!macro CUBEROOT_NOT_RUNNING UN
Function \${UN}CuberootNotRunning
  retry:
  IfFileExists \"$R8\\cuberoot-tester.exe\" 0 free
  ClearErrors
  FileOpen $R9 \"$R8\\cuberoot-tester.exe\" a
  IfErrors 0 close
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \\
    \"@CPACK_NSIS_PACKAGE_NAME@ is running from $R8.$\\n$\\nClose it, then choose Retry.\" \\
    /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Quit
  close:
  FileClose $R9
  free:
FunctionEnd
!macroend
!insertmacro CUBEROOT_NOT_RUNNING \"\"
!insertmacro CUBEROOT_NOT_RUNNING un.")

# The older version's uninstall entry, for all users or for this one.
cuberoot_nsis_patch("  ReadRegStr $0 HKLM \"${key}\" \"UninstallString\"
  StrCmp $0 \"\" inst
" "  ReadRegStr $0 HKLM \"${key}\" \"UninstallString\"
  StrCmp $0 \"\" 0 +2
  ReadRegStr $0 HKCU \"${key}\" \"UninstallString\"
  StrCmp $0 \"\" inst
")
cuberoot_nsis_patch("  ExecWait '\"$0\" /S _?=$3' ;Do not copy the uninstaller to a temp file
" "  StrCpy $R8 $3
  Call CuberootNotRunning
  ClearErrors
  ExecWait '\"$0\" /S _?=$3' ;Do not copy the uninstaller to a temp file
")
cuberoot_nsis_patch("  MessageBox MB_OK|MB_ICONSTOP \"Uninstall failed.\"
  Abort
" "  MessageBox MB_OK|MB_ICONSTOP \"Uninstall failed.\" /SD IDOK
  SetErrorLevel 2
  Quit
")
# A user's own programs go into their own programs folder, as Windows keeps them.
cuberoot_nsis_patch(
    "StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
    "StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"")
cuberoot_nsis_patch("  done:
  StrCmp $SV_ALLUSERS \"AllUsers\" 0 +3
" "  done:
  \${GetParameters} $R0
  ClearErrors
  \${GetOptions} $R0 \"/CurrentUser\" $R1
  IfErrors +3
    StrCpy $SV_ALLUSERS \"JustMe\"
    SetShellVarContext current
  StrCmp $SV_ALLUSERS \"AllUsers\" 0 +3
")
# The uninstaller acts for all users when it is the one the all-users entry names.
cuberoot_nsis_patch("Function un.onInit
" "Function un.onInit
  SetShellVarContext current
  ReadRegStr $0 HKLM \"${key}\" \"InstallLocation\"
  StrCmp $0 $INSTDIR 0 +2
    SetShellVarContext all
  Goto done
")
file(WRITE ${CMAKE_BINARY_DIR}/nsis/NSIS.template.in "${nsis}")
list(APPEND CMAKE_MODULE_PATH ${CMAKE_BINARY_DIR}/nsis)

set(key "${uninstall_keys}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "StrCpy $R8 $INSTDIR
  Call CuberootNotRunning")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "StrCpy $R8 $INSTDIR
  Call un.CuberootNotRunning")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "WriteRegStr SHCTX \"${key}\" \"InstallLocation\" \"$INSTDIR\"
  WriteRegStr SHCTX \"${key}\" \"QuietUninstallString\" '\"$INSTDIR\\Uninstall.exe\" /S'
  WriteRegDWORD SHCTX \"${key}\" \"NoModify\" 1
  WriteRegDWORD SHCTX \"${key}\" \"NoRepair\" 1
  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2
  WriteRegDWORD SHCTX \"${key}\" \"EstimatedSize\" $0")
