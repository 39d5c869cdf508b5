/* One generic credential of the Windows user's store, for scripts/windows, which checks what the
 * setup program's uninstaller leaves there:
 *   wincred read NAME          prints the value; exits 1 when there is none
 *   wincred write NAME VALUE   stores VALUE (UTF-8) under NAME, as QtKeychain does
 */
#include <windows.h>
#include <wincred.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc == 3 && wcscmp(argv[1], L"read") == 0) {
        PCREDENTIALW credential;
        if (!CredReadW(argv[2], CRED_TYPE_GENERIC, 0, &credential))
            return GetLastError() == ERROR_NOT_FOUND ? 1 : 2;
        fwrite(credential->CredentialBlob, 1, credential->CredentialBlobSize, stdout);
        CredFree(credential);
        return 0;
    }
    if (argc == 4 && wcscmp(argv[1], L"write") == 0) {
        char value[2048];
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[3], -1, value, sizeof value, NULL, NULL);
        if (size <= 0)
            return 2;
        CREDENTIALW credential = {0};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = argv[2];
        credential.CredentialBlobSize = (DWORD)(size - 1);
        credential.CredentialBlob = (LPBYTE)value;
        credential.Persist = CRED_PERSIST_ENTERPRISE;
        return CredWriteW(&credential, 0) ? 0 : 2;
    }
    fputs("usage: wincred read NAME | wincred write NAME VALUE\n", stderr);
    return 2;
}
