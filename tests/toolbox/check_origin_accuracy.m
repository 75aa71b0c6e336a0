function r = check_origin_accuracy(r)
% CHECK_ORIGIN_ACCURACY  The centred frame keeps the central inertia exact
% to rounding far from the origin (the table of the README).
rows = origin_accuracy_table();
for row = rows
  % Exact corners: the computation alone, a few roundings at any distance.
  r = expect_true(r, row.integerCentred <= 1e-15, ...
                  sprintf('integer corners at %g: centred error %.1e', row.distance, row.integerCentred));
  % Rounded corners: the corners themselves are off by eps * distance,
  % which moves the inertia relative to its size by that over the size
  % of the part (about 2); nothing else may be lost.
  bound = 1e-15 + 20 * eps * row.distance / 2;
  r = expect_true(r, row.rotatedCentred <= bound, ...
                  sprintf('turned box at %g: centred error %.1e, bound %.1e', ...
                          row.distance, row.rotatedCentred, bound));
  % Corners and offsets on a common grid: the centred frame sees the same
  % shifted corners at every distance, so it gives the bits of distance 0.
  r = expect_true(r, row.bracketCentred == 0 && row.shaftCentred == 0, ...
                  sprintf('bracket and bushing at %g: centred results differ from those at 0', ...
                          row.distance));
end
far = rows([rows.distance] == 1e5);
r = expect_true(r, far.rotatedCentred < 1e-11 && far.rotatedCentred < 1e-6 * far.rotatedAtOrigin, ...
                '1e5 from the origin: the centred frame gains more than six digits');
end
