%SOLIDPROPSHESSIANMEX  The compiled half of SOLIDPROPSHESSIAN.
%   [hvp, curv] = SOLIDPROPSHESSIANMEX(V, F, W, O) returns the results of
%   SOLIDPROPSHESSIAN for the vertex list V (real double, one row x, y, z
%   per vertex), the face list F (real double, one row of three 1-based
%   vertex numbers per triangle) and the directions W (real double,
%   size(V, 1) x 3), at the reference point O (1 x 3, or [] for the centre
%   of the bounding box of the vertices that F uses).
%
%   H = SOLIDPROPSHESSIANMEX(V, F, [], O) returns the ten Hessians side by
%   side, 3V x 30V: columns 3V*(q-1)+1 to 3V*q are H_q. It takes at most
%   2000 vertices.
%
%   The checks, O, and the fifth and sixth arguments CHECKCLOSURE and
%   SUMMATION (each 0 or 1), with the closure report after the results, are
%   those of SOLIDPROPSMESHMEX.
%
%   Call SOLIDPROPSHESSIAN instead: it takes V, F and W of any numeric
%   class, a mesh file and the options, and calls this function once.
%
%   See also SOLIDPROPSHESSIAN, SOLIDPROPSMESHMEX.

%!test
%! % The dense form is the product form along each unit vector, bit for bit.
%! V = [0 0 0; 1 0 0; 0 1 0; 0 0 1];
%! F = [1 3 2; 1 2 4; 1 4 3; 2 3 4];
%! H = solidpropsHessianMex(V, F, [], []);
%! assert(size(H), [12 120]);
%! W = zeros(4, 3);
%! W(3, 2) = 1;
%! [hvp, curv] = solidpropsHessianMex(V, F, W, []);
%! assert(isequal(H(:, 8:12:end), hvp'));
%! assert(curv, hvp(:, 8), 1e-14);
%!error id=solidprops:denseOutputCount [a, b] = solidpropsHessianMex(zeros(4, 3), [1 2 3], [], [])
%!error id=solidprops:meshDirections solidpropsHessianMex(zeros(4, 3), [1 2 3], ones(3, 3), [])
