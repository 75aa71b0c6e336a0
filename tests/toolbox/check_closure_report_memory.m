function r = check_closure_report_memory(r)
% CHECK_CLOSURE_REPORT_MEMORY  When the counts of an open surface cannot get
% their memory, solidpropsMesh still returns its results, with a warning
% that says so. Lowers this process's address-space limit (prlimit), so it
% runs in an Octave of its own, never under AddressSanitizer.
V = [0 0 0; 1 0 0; 0 1 0; 0 0 1];
% Four million copies of one face: the counts need 96 MB, the results next
% to nothing.
F = repmat([1 2 3], 4e6, 1);
expected = solidpropsMesh(V, F, 'CheckClosure', false);
status = fileread('/proc/self/status');
kB = str2double(regexp(status, 'VmSize:\s*(\d+)', 'tokens', 'once'));
[code, out] = system(sprintf('prlimit --pid %d --as=%d', getpid(), (kB + 60000) * 1024));
r = expect_true(r, code == 0, 'prlimit lowers the limit', out);
lastwarn('');
p = solidpropsMesh(V, F);
[message, id] = lastwarn();
r = expect_true(r, strcmp(id, 'solidprops:openSurface') && ...
                ~isempty(strfind(message, 'not enough memory to count its edges')), ...
                'the warning says why there are no counts', message);
r = expect_true(r, isequal(typecast(p, 'uint64'), typecast(expected, 'uint64')), ...
                'the results come back, with the bits of CheckClosure false');
end
