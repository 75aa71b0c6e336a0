function warnOpenSurface(report, faceCount)
%WARNOPENSURFACE  The solidprops:openSurface warning of the mesh functions.
%   WARNOPENSURFACE(REPORT, FACECOUNT) words the closure report of the
%   compiled halves (the counts and first edges of SURFACECLOSURE, or NaN
%   where there was no memory to count them) for a face list of FACECOUNT
%   faces; nothing for an empty report.
if isempty(report)
  return;
end
if isnan(report(1))
  warning('solidprops:openSurface', ['The surface is not closed: some ' ...
          'edge is not used as often one way as the other. There was not ' ...
          'enough memory to count its edges (see surfaceClosure). Its ' ...
          'results depend on the frame; ''CheckClosure'', false skips ' ...
          'this check.']);
  return;
end
r = report;
text = sprintf(['The surface is not closed: %d boundary edges, %d edges ' ...
                'shared by more than two faces, %d pairs of faces wound the ' ...
                'same way'], r(1), r(2), r(3));
kinds = {'boundary edge', 'over-shared edge', 'same-wound pair'};
for k = 1:3
  first = r(3 * k + 2:3 * k + 4);
  if first(1) > 0
    text = sprintf('%s; the first %s is %d -> %d in face %d', text, kinds{k}, ...
                   first(2), first(3), first(1));
  end
end
text = [text, '. Its results depend on the frame (see surfaceClosure); ', ...
        '''CheckClosure'', false skips this check.'];
% A triangle soup, such as the corners of an STL file, has every edge on
% the boundary: its triangles meet, but not in shared vertex numbers.
if r(1) >= 0.9 * 3 * faceCount
  text = sprintf(['%s The vertices look unmerged (%d of the %d edges of ' ...
                  'the faces are boundary edges): weld equal corners ' ...
                  'first, as solidpropsRead does.'], text, r(1), 3 * faceCount);
end
warning('solidprops:openSurface', '%s', text);
end
