function octave_peak_memory(toolbox, triangles, form)
% OCTAVE_PEAK_MEMORY  Peak resident memory of one call, in a fresh Octave.
%   OCTAVE_PEAK_MEMORY(TOOLBOX, TRIANGLES, FORM) builds the closed torus of
%   TRIANGLES triangles of the benchmarks, 1e4 from the origin, resets the
%   process's peak resident size (Linux: /proc/self/clear_refs), makes one
%   three-result call and prints the peak above the resident size before
%   the call, in MB. FORM is 'mesh' (solidpropsMesh(V, F, D)) or 'corners'
%   (solidprops on the corner matrices, made before the reset). Run each
%   form in its own process:
%     octave-cli -H -q --eval "addpath('bench'); octave_peak_memory('build/release/toolbox', 1e6, 'mesh')"
addpath(toolbox);
[V, F, D] = torus_lists(triangles);
V = V + 1e4;
if strcmp(form, 'corners')
  P1 = V(F(:, 1), :);
  P2 = V(F(:, 2), :);
  P3 = V(F(:, 3), :);
  call = @() solidprops(P1, P2, P3, F, D);
else
  call = @() solidpropsMesh(V, F, D);
end
before = status_kb('VmRSS');
fid = fopen('/proc/self/clear_refs', 'w');
fprintf(fid, '5');
fclose(fid);
[p, g, d] = call();
peak = status_kb('VmHWM');
fprintf('%s, %g triangles: peak %.1f MB above %.1f MB before the call (results %.1f MB)\n', ...
        form, triangles, (peak - before) / 1024, before / 1024, ...
        8 * (numel(p) + numel(g) + numel(d)) / 2^20);
end

function kb = status_kb(field)
text = fileread('/proc/self/status');
kb = str2double(regexp(text, [field ':\s*(\d+)'], 'tokens', 'once'){1});
end
